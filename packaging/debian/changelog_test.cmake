# Checks the changelog that changelog.cmake makes from a NEWS file, case by
# case: the entries, their notes as written whatever characters they hold,
# the weekday of each date, and the NEWS files it must refuse; and the man
# page dated by NEWS (packaging/news.cmake).
#
#   cmake -P packaging/debian/changelog_test.cmake
#
# Run with -DNEWS=FILE -DOUTPUT=FILE, it only converts NEWS, and with
# -DPAGE=FILE too it only dates that page (the refused cases run that way, in
# a cmake of their own, since a refusal ends it).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
set(contact "tagfind authors <tagfind@example.org>")

if(DEFINED NEWS AND DEFINED PAGE)
  tagfind_dated_man_page("${PAGE}" "${NEWS}" "${OUTPUT}")
  return()
elseif(DEFINED NEWS)
  tagfind_changelog_from_news("${NEWS}" "${OUTPUT}" "${contact}" top)
  return()
endif()

# Its files go to a scratch folder in the current one, removed when every case passes.
set(scratch "${CMAKE_CURRENT_BINARY_DIR}/changelog-test-scratch")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

# expect_changelog(NAME NEWS_TEXT TOP_VERSION CHANGELOG_TEXT)
function(expect_changelog name news top changelog)
  file(WRITE "${scratch}/${name}.news" "${news}")
  tagfind_changelog_from_news("${scratch}/${name}.news" "${scratch}/${name}.changelog" "${contact}" got_top)
  file(READ "${scratch}/${name}.changelog" got)
  if(NOT got STREQUAL changelog OR NOT got_top STREQUAL top)
    message(SEND_ERROR "${name}: expected (top ${top})\n${changelog}\ngot (top ${got_top})\n${got}")
    set_property(GLOBAL APPEND PROPERTY tagfind_failed ${name})
  else()
    message(STATUS "ok: ${name}")
  endif()
endfunction()

# expect_refusal(NAME NEWS_TEXT MESSAGE_PATTERN [-DPAGE=FILE]): the changelog
# (or, with PAGE, the man page dated) refused.
function(expect_refusal name news pattern)
  file(WRITE "${scratch}/${name}.news" "${news}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${scratch}/${name}.news -DOUTPUT=${scratch}/${name}.changelog
                          ${ARGN} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " error "${error}")
  if(status EQUAL 0 OR NOT error MATCHES "${pattern}")
    message(SEND_ERROR "${name}: expected a refusal matching \"${pattern}\", got status ${status}: ${error}")
    set_property(GLOBAL APPEND PROPERTY tagfind_failed ${name})
  else()
    message(STATUS "ok: ${name}")
  endif()
endfunction()

expect_changelog(two-entries [=[
Words before the first entry are not notes.

1.1.0 (2027-03-09)


* Reads; writes [brackets] \ and @CONTACT@ ${as} typed.
  A second line.

  A second paragraph, with 1.0.0 (2026-12-22) inside it.

1.0.0 (2026-12-22)
* First.
]=] 1.1.0 [=[
tagfind (1.1.0) unstable; urgency=medium

  * Reads; writes [brackets] \ and @CONTACT@ ${as} typed.
    A second line.

    A second paragraph, with 1.0.0 (2026-12-22) inside it.

 -- tagfind authors <tagfind@example.org>  Tue, 9 Mar 2027 12:00:00 +0000

tagfind (1.0.0) unstable; urgency=medium

  * First.

 -- tagfind authors <tagfind@example.org>  Tue, 22 Dec 2026 12:00:00 +0000
]=])

# Weekdays across month and century rules, days and months with a leading zero.
foreach(case "2025-08-09=Sat, 9 Aug 2025" "2024-02-29=Thu, 29 Feb 2024" "2027-01-01=Fri, 1 Jan 2027"
             "2000-03-01=Wed, 1 Mar 2000" "2100-03-01=Mon, 1 Mar 2100")
  string(REGEX MATCH "^([^=]*)=(.*)$" _ "${case}")
  set(date ${CMAKE_MATCH_1})
  set(day "${CMAKE_MATCH_2}")
  expect_changelog(date-${date} "2.0.10 (${date})\n\n* Dated.\n" 2.0.10
                   "tagfind (2.0.10) unstable; urgency=medium\n\n  * Dated.\n\n -- ${contact}  ${day} 12:00:00 +0000\n")
endforeach()

expect_refusal(no-entry "Notes without a version.\n* Something.\n" "has no entry headed VERSION")
expect_refusal(no-notes "1.1.0 (2027-03-09)\n\n1.0.0 (2026-12-22)\n* First.\n" "the entry for 1.1.0 has no notes")

# The man page dated by NEWS's newest entry (packaging/news.cmake), whatever
# follows it and wherever the page names the date.
function(expect_dated_page name news page dated)
  file(WRITE "${scratch}/${name}.news" "${news}")
  file(WRITE "${scratch}/${name}.1" "${page}")
  tagfind_dated_man_page("${scratch}/${name}.1" "${scratch}/${name}.news" "${scratch}/${name}.dated.1")
  file(READ "${scratch}/${name}.dated.1" got)
  if(NOT got STREQUAL dated)
    message(SEND_ERROR "${name}: expected\n${dated}\ngot\n${got}")
    set_property(GLOBAL APPEND PROPERTY tagfind_failed ${name})
  else()
    message(STATUS "ok: ${name}")
  endif()
endfunction()

expect_dated_page(page-newest-entry [=[
Words before the first entry, and 0.9.0 (2026-01-01) within a line.

1.1.0 (2027-03-09)
* A note that names 1.0.0 (2026-12-22).

1.0.0 (2026-12-22)
* First.
]=] [=[
.TH TAGFIND 1 @RELEASE_DATE@ tagfind "User Commands"
.SH NAME
@RELEASE_DATE@, @VERSION@ and @RELEASE_DATE
]=] [=[
.TH TAGFIND 1 2027-03-09 tagfind "User Commands"
.SH NAME
2027-03-09, @VERSION@ and @RELEASE_DATE
]=])
file(WRITE "${scratch}/page-no-entry.1" ".TH TAGFIND 1 @RELEASE_DATE@\n")
expect_refusal(page-no-entry "* Something, but no version.\n" "has no entry headed VERSION"
               -DPAGE=${scratch}/page-no-entry.1)

get_property(failed GLOBAL PROPERTY tagfind_failed)
if(NOT failed)
  file(REMOVE_RECURSE "${scratch}")
endif()
