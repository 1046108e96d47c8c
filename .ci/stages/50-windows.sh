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
need_packages cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest python3

export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS
build=out/build/windows
mkdir -p "$build"
cmake --preset windows -DTAGFIND_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON | tee "$build/configure.log"
cmake --build --preset windows
ctest --preset windows

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# Linked statically: the programs import nothing beyond Windows' own DLLs
# (advapi32 for the random numbers that seed the stack protector's guard).
for exe in "$build/tagfind.exe" "$build/tests/tagfind_tests.exe"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f | tr '\n' ' ')
    echo "$exe imports: $imports"
    if [ "$imports" != "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ]; then
        fail "$exe needs DLLs that Windows does not ship"
    fi
done

tool=$build/tagfind.exe
headers=$(x86_64-w64-mingw32-objdump -p "$tool")
echo "--- $tool: $(grep -E '^(Magic|Subsystem)' <<<"$headers" | tr -s '\t\n' '  ')"
characteristics=$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$headers")
echo "$characteristics" | sed '$d'
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -qw "$flag" <<<"$characteristics" || fail "$tool lacks $flag"
done
# ASLR moves the image only if it keeps its base relocations.
grep -Eq '^Entry 5 [0-9a-f]+ [0-9a-f]*[1-9a-f][0-9a-f]* Base Relocation Directory' <<<"$headers" ||
    fail "$tool has no base relocations, so Windows cannot move it"

# The resources: type 16 (RT_VERSION) and type 24 (RT_MANIFEST), each as resource 1.
resources=$(sed -n '/^The .rsrc Resource Directory section:/,/Resources start at/p' <<<"$headers")
echo "$resources"
for type in 0x000010 0x000018; do
    grep -Eq "^0[0-9a-f]{2}   Entry: ID: $type," <<<"$resources" || fail "$tool has no resource of type $type"
done
# The manifest's settings and the version's strings, as the program holds them.
manifest=$(strings "$tool" | sed -n '/<assembly /,/<\/assembly>/p')
for setting in 'level="asInvoker"' '<ws2:longPathAware>true</ws2:longPathAware>' '<supportedOS Id='; do
    grep -qF "$setting" <<<"$manifest" || fail "the manifest lacks $setting"
done
echo "--- manifest: $(grep -c '<supportedOS Id=' <<<"$manifest") supported Windows versions"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
version_strings=$(strings -el "$tool" | tr '\n' '|')
echo "--- version information: ${version_strings#*|VS_VERSION_INFO|}"
for pair in "FileVersion|$version|" "ProductVersion|$version|" "ProductName|tagfind|" "OriginalFilename|tagfind.exe|" \
    "FileDescription|$(sed -n 's/^project(.* DESCRIPTION "\([^"]*\)".*/\1/p' CMakeLists.txt)|"; do
    [[ $version_strings == *"|$pair"* ]] || fail "the version information lacks ${pair//|/ }"
done
[[ $version_strings =~ \|LegalCopyright\|Copyright\ [^|]*the\ tagfind\ authors\| ]] ||
    fail "the version information's copyright is not the tagfind authors'"

# The hardening, as configure reported it and as the compile commands show it.
grep '^-- tagfind \(links\|hardening\)' "$build/configure.log"
grep -q '^-- tagfind links as a Windows executable with high-entropy ASLR and DEP$' "$build/configure.log" ||
    fail "the tool is not linked with --dynamicbase --high-entropy-va --nxcompat"
grep -q 'not available here' "$build/configure.log" && fail "a hardening flag was left out"
python3 .ci/lib/compile_flags.py "$build/compile_commands.json" "$PWD/src" windows -D_FORTIFY_SOURCE=2 -fstack-protector-strong || failed=1
# The protector checks the core's functions, and its run-time is in the program.
protected_objects=$(x86_64-w64-mingw32-nm -A "$build/libtagfind_core.a" | grep -c ' U __stack_chk_fail$' || true)
[ "$protected_objects" -gt 0 ] || fail "no object of the core calls __stack_chk_fail"
# Whole outputs, read once: grep -q leaving a pipe early would fail it.
symbols=$(x86_64-w64-mingw32-nm "$tool")
grep -q ' T __stack_chk_fail$' <<<"$symbols" || fail "$tool lacks the stack protector's run-time"

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "windows: imports, ASLR, DEP, manifest, version information and hardening flags all in place"
