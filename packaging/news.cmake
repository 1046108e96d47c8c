# What the build takes from NEWS: its newest entry, which heads the file and
# is the release's, dates the man page and versions the Debian changelog
# (packaging/debian/changelog.cmake).

# An entry's heading: VERSION (YYYY-MM-DD), alone on its line.
set(tagfind_news_heading "^([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")

# tagfind_news_newest(NEWS VERSION_VARIABLE DATE_VARIABLE) sets the two
# variables to the version and the date (YYYY-MM-DD) of NEWS's newest entry.
function(tagfind_news_newest news version_variable date_variable)
  file(STRINGS "${news}" headings REGEX "${tagfind_news_heading}")
  if(NOT headings)
    message(FATAL_ERROR "${news} has no entry headed VERSION (YYYY-MM-DD)")
  endif()
  list(GET headings 0 newest)
  string(REGEX MATCH "${tagfind_news_heading}" newest "${newest}")
  set(${version_variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(${date_variable} ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4} PARENT_SCOPE)
endfunction()

# tagfind_dated_man_page(PAGE NEWS OUTPUT) writes PAGE to OUTPUT with its
# @RELEASE_DATE@ replaced by the date of NEWS's newest entry; a configure
# after either changed writes it again.
function(tagfind_dated_man_page page news output)
  tagfind_news_newest("${news}" version date)
  file(READ "${page}" text)
  string(REPLACE "@RELEASE_DATE@" "${date}" text "${text}")
  # Written through a copy that changes the output only when its text does,
  # so that a configure run that changes nothing rebuilds nothing.
  file(WRITE "${output}.new" "${text}")
  configure_file("${output}.new" "${output}" COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page}" "${news}")
endfunction()
