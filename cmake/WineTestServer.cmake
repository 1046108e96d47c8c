# The wine prefix and the wine server that a Windows cross build's tests run
# in. Included by the tests when the toolchain (mingw-w64-x86_64.cmake) has
# set TAGFIND_WINEPREFIX and TAGFIND_WINE_ENV.
#
# The prefix takes seconds to make, longer than listing the tests may take,
# so it is made at build time, once.
#
# The tests then share one persistent server, started by a CTest fixture:
# otherwise every wine process starts a server of its own, which outlives it
# by seconds while holding the test's output pipe, and CTest waits for the
# pipe. The fixture starts the server and wine's background programs with
# their output on the null device; started under a test's pipe, a persistent
# server would keep it open and CTest waiting for ever.
set(wine_prefix_made ${TAGFIND_WINEPREFIX}/system.reg)
add_custom_command(OUTPUT ${wine_prefix_made}
  COMMAND sh -c "\"$@\" </dev/null >/dev/null 2>&1" sh ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot.exe --init
  COMMAND ${TAGFIND_WINE_ENV} wineserver -w
  COMMENT "Making the wine prefix for the tests"
  VERBATIM)
add_custom_target(wine_prefix DEPENDS ${wine_prefix_made})

set(wine_server_script ${CMAKE_CURRENT_LIST_DIR}/wine-test-server.sh)
add_test(NAME wine_server_start COMMAND ${TAGFIND_WINE_ENV} sh ${wine_server_script} start)
add_test(NAME wine_server_stop COMMAND ${TAGFIND_WINE_ENV} sh ${wine_server_script} stop)
set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine_server)
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_server)

# BUILD/run-under-wine PROGRAM ARGS... runs a program of this build as the
# tests run it, for a run by hand or the release's smoke test.
set(wine_words "")
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
  string(REPLACE "'" "'\\''" word "${word}")
  string(APPEND wine_words " '${word}'")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/run-under-wine "#!/bin/sh\nexec${wine_words} \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/run-under-wine FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
