#!/usr/bin/env bash
# The whole test suite, unit and end-to-end, on Windows: cross-compiled with
# mingw-w64 and run under wine (in a wine prefix inside the build folder).
set -euo pipefail
need_packages cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest

export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS
cmake --preset windows -DTAGFIND_WERROR=ON
cmake --build --preset windows
ctest --preset windows

# Linked statically: the programs import nothing beyond Windows' own DLLs.
for exe in out/build/windows/tagfind.exe out/build/windows/tests/tagfind_tests.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f | tr '\n' ' ')
    echo "$exe imports: $imports"
    if [ "$imports" != "KERNEL32.dll msvcrt.dll " ]; then
        echo "$exe needs DLLs that Windows does not ship" >&2
        exit 1
    fi
done
