#!/usr/bin/env bash
# The whole test suite, unit and end-to-end, on Windows: cross-compiled with
# mingw-w64 and run under wine (in a wine prefix inside the build folder).
# Then the program as Windows sees it, from its PE headers (objdump -p): it
# imports only Windows' own DLLs; it may be loaded anywhere in the 64-bit
# space (ASLR with high entropy, with the relocations for it) and its data
# cannot be run (DEP); it carries its manifest and its version information;
# and every object of the tool was compiled with the hardening flags, the
# stack protector's run-time linked in.
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
source .ci/lib/builds.sh
source .ci/lib/checks.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages windows) python3

ci_build windows
ctest --preset windows -j "$JOBS"

build=$(ci_build_dir windows)
tool=$build/tagfind.exe
objdump=x86_64-w64-mingw32-objdump
check_windows_imports "$objdump" "$build/tests/tagfind_tests.exe"
check_windows_program "$objdump" "$tool" .

# The hardening, as configure reported it and as the compile commands show it.
check_configure "$build/configure.log" "a Windows executable with high-entropy ASLR and DEP"
check_compile_flags "$build/compile_commands.json" windows -D_FORTIFY_SOURCE=2 -fstack-protector-strong
check_stack_protector x86_64-w64-mingw32-nm "$build/libtagfind_core.a" "$tool"

checks_done "windows: imports, ASLR, DEP, manifest, version information and hardening flags all in place"
