# Cross-compiles a native 64-bit Windows build with mingw-w64 and runs what it
# builds (the tests included) under wine.
#
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
#
# The -posix compilers are used because GoogleTest needs std::thread and its
# mutexes, which the -win32 thread model lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAGFIND_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAGFIND_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAGFIND_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAGFIND_MINGW_TRIPLET}-windres)

# Look for libraries and packages in the target's tree only, so that the
# host's GoogleTest is never picked up; programs still come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TAGFIND_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: no libstdc++, libgcc or winpthread DLLs to ship
# beside it (and under wine an exe that misses one exits 53 without a word).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Each build folder gets a wine prefix of its own, so that its test runs never
# share (or wait on) another build's wine server. Wine's own diagnostics are
# silenced, since the tests compare the programs' output byte for byte, and
# its offer to install the .NET and HTML runtimes into a new prefix is declined.
#
# Wine's programs run without address randomisation, which every program that
# wine starts inherits. Debian's wine has no preloader to keep Windows' fixed
# addresses free before the C library starts, and its loader is a program at
# 0x7d000000 whose heap the kernel places anywhere in the GiB above it: about
# one start in 5,000 the heap covers 0x7ffe0000, where wine must map the
# shared user data, and the program ends before it runs ("failed to map the
# shared user data", which CreateProcess reports as "Internal error"). Without
# randomisation the heap lies just above the loader, every time.
set(TAGFIND_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(TAGFIND_WINE_ENV env WINEPREFIX=${TAGFIND_WINEPREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
execute_process(COMMAND setarch ${CMAKE_HOST_SYSTEM_PROCESSOR} -R true RESULT_VARIABLE tagfind_setarch_status
                OUTPUT_QUIET ERROR_QUIET)
if(tagfind_setarch_status EQUAL 0)
  list(APPEND TAGFIND_WINE_ENV setarch ${CMAKE_HOST_SYSTEM_PROCESSOR} -R)
elseif(NOT TAGFIND_SETARCH_WARNED)
  set(TAGFIND_SETARCH_WARNED ON CACHE INTERNAL "")
  message(WARNING "setarch -R cannot turn address randomisation off here: about one wine program start in "
                  "5,000 will fail with \"Internal error\"")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAGFIND_WINE_ENV} wine)
