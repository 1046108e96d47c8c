#!/usr/bin/env bash
# The whole test suite on 64-bit Arm Linux: cross-compiled for aarch64 and run
# under qemu's user-mode emulator. The tool is shipped for it, so it is
# checked as the x86-64 one is: a static PIE (without packed relative
# relocations, which Debian's aarch64 linker does not make) with GNU_RELRO
# and BIND_NOW, with no hardening flag left out, that answers the example.
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
need_packages cmake make g++-aarch64-linux-gnu qemu-user binutils googletest

export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS
build=out/build/aarch64
mkdir -p "$build"
cmake --preset aarch64 -DTAGFIND_WERROR=ON | tee "$build/configure.log"
cmake --build --preset aarch64

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}
# The programs under test really are aarch64 ones.
for program in "$build/tagfind" "$build/tests/tagfind_tests"; do
    readelf -h "$program" | grep -Eq 'Machine:[[:space:]]+AArch64$' || fail "$program is not an aarch64 program"
done
ctest --preset aarch64

tool=$build/tagfind
# Whole outputs, read once: grep -q leaving a pipe early would fail it.
header=$(readelf -hW "$tool")
segments=$(readelf -lW "$tool")
dynamic=$(readelf -dW "$tool")
grep '^-- tagfind \(links\|hardening\)' "$build/configure.log"
grep -q '^-- tagfind links as a static PIE$' "$build/configure.log" || fail "the tool is not linked as a static PIE"
grep -q 'not available here' "$build/configure.log" && fail "a hardening flag was left out"
grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "$tool is not a PIE (ELF type is not ET_DYN)"
grep -q 'INTERP' <<<"$segments" && fail "$tool should be static but asks for a loader"
grep -Eq '^[[:space:]]*GNU_RELRO' <<<"$segments" || fail "$tool has no GNU_RELRO segment"
grep -Eq '\(FLAGS\)[[:space:]].*BIND_NOW|\(FLAGS_1\)[[:space:]].*NOW' <<<"$dynamic" || fail "$tool is not BIND_NOW"

# The example dialogue, byte for byte.
answer=$(mktemp)
trap 'rm -f "$answer"' EXIT
(cd examples && printf '1\n5\n' | qemu-aarch64 "../$tool" example -lotag -hitag >"$answer")
cmp "$answer" examples/example.expected || fail "the aarch64 tool answers the example otherwise"

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "aarch64: the test suite passes under qemu; a hardened static PIE that answers the example"
