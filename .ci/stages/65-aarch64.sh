#!/usr/bin/env bash
# The whole test suite on 64-bit Arm Linux: cross-compiled for aarch64 and run
# under qemu's user-mode emulator. The tool is shipped for it, so it is
# checked as the x86-64 one is: a static PIE (without packed relative
# relocations, which Debian's aarch64 linker does not make) with GNU_RELRO
# and BIND_NOW, with no hardening flag left out and the stack protector in
# it, that answers the example.
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
source .ci/lib/builds.sh
source .ci/lib/checks.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages aarch64) binutils binutils-aarch64-linux-gnu

ci_build aarch64
build=$(ci_build_dir aarch64)
# The programs under test really are aarch64 ones.
for program in "$build/tagfind" "$build/tests/tagfind_tests"; do
    header=$(readelf -h "$program")
    grep -Eq 'Machine:[[:space:]]+AArch64$' <<<"$header" || fail "$program is not an aarch64 program"
done
ctest --preset aarch64 -j "$JOBS"

tool=$PWD/$build/tagfind
check_configure "$build/configure.log" "a static PIE"
check_elf "$tool" "a static PIE" AArch64
check_stack_protector aarch64-linux-gnu-nm "$build/libtagfind_core.a" "$tool"
check_example "the aarch64 tool" "$PWD" qemu-aarch64 "$tool"

checks_done "aarch64: the test suite passes under qemu; a hardened static PIE that answers the example"
