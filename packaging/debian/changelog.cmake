# The Debian changelog made from NEWS: one entry for each of its versions,
# newest first, with its notes as NEWS words them, signed by the package's
# contact at noon (UTC) of the entry's date.
#
# tagfind_changelog_from_news(NEWS OUTPUT CONTACT TOP_VERSION_VARIABLE)
# writes OUTPUT and sets TOP_VERSION_VARIABLE to the version of NEWS's
# newest entry, for the caller to hold against the project's.

include(${CMAKE_CURRENT_LIST_DIR}/../news.cmake)

# Sets VARIABLE to the RFC 5322 date Debian wants ("Tue, 22 Dec 2026") for a
# day of the Gregorian calendar, its weekday by Sakamoto's method.
function(tagfind_rfc5322_day variable year month day)
  # Without their leading zeros, so that no number reads as octal.
  foreach(part year month day)
    string(REGEX REPLACE "^0+([0-9])" "\\1" ${part} "${${part}}")
  endforeach()
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  set(${variable} "${weekday_name}, ${day} ${month_name} ${year}" PARENT_SCOPE)
endfunction()

function(tagfind_changelog_from_news news output contact top_version_variable)
  file(READ "${news}" text)
  # Walked line by line as a CMake list: the characters that a list gives a
  # meaning to are held as words of their own until the output is written.
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(changelog "")
  set(version "")
  set(top_version "")
  set(trailer "")
  set(body "")
  # Ends the entry being read: its notes without the blank lines around them.
  macro(tagfind_end_entry)
    if(version)
      string(REGEX REPLACE "^(\n)+" "" body "${body}")
      string(REGEX REPLACE "(\n)+$" "" body "${body}")
      if(body STREQUAL "")
        message(FATAL_ERROR "${news}: the entry for ${version} has no notes")
      endif()
      string(APPEND changelog "tagfind (${version}) unstable; urgency=medium\n\n${body}\n\n${trailer}\n")
    endif()
  endmacro()
  foreach(line IN LISTS lines)
    if(line MATCHES "${tagfind_news_heading}")
      # Taken before ending the last entry, whose own matching resets them.
      set(heading_version ${CMAKE_MATCH_1})
      tagfind_rfc5322_day(day ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
      tagfind_end_entry()
      if(changelog)
        string(APPEND changelog "\n")
      endif()
      set(version ${heading_version})
      if(NOT top_version)
        set(top_version ${version})
      endif()
      set(trailer " -- ${contact}  ${day} 12:00:00 +0000")
      set(body "")
    elseif(version)
      if(line STREQUAL "")
        string(APPEND body "\n")
      else()
        string(APPEND body "  ${line}\n")
      endif()
    endif()
  endforeach()
  tagfind_end_entry()
  if(NOT top_version)
    message(FATAL_ERROR "${news} has no entry headed VERSION (YYYY-MM-DD)")
  endif()

  string(REPLACE "<semicolon>" ";" changelog "${changelog}")
  string(REPLACE "<open>" "[" changelog "${changelog}")
  string(REPLACE "<close>" "]" changelog "${changelog}")
  string(REPLACE "<backslash>" "\\" changelog "${changelog}")
  # Written through a copy that changes the output only when its text does,
  # so that a configure run that changes nothing rebuilds nothing.
  file(WRITE "${output}.new" "${changelog}")
  configure_file("${output}.new" "${output}" COPYONLY)
  set(${top_version_variable} ${top_version} PARENT_SCOPE)
endfunction()
