#!/usr/bin/env bash
# The shipped Linux binary, checked as a distribution checks its packages:
# a PIE (ELF type ET_DYN) with a GNU_RELRO segment and BIND_NOW, linked the
# way its configure step said, the stack protector in it, and every object
# of the tool compiled with the hardening flags, as the build's compile
# commands show. hardening-check cannot serve here: it looks for these in
# dynamic symbols, which a static PIE has none of. What cannot apply
# (control-flow marking when the C library's objects lack it) is reported,
# not failed.
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
source .ci/lib/builds.sh
source .ci/lib/checks.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages default) binutils python3

ci_build default
build=$(ci_build_dir default)
tool=$PWD/$build/tagfind

check_configure "$build/configure.log"
way=$(link_way "$build/configure.log")
echo "--- linked as: $way"
check_elf "$tool" "$way"
check_stack_protector nm "$build/libtagfind_core.a" "$tool"

# Every object of the tool compiled with the hardening flags.
required="-fPIE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection"
# Control-flow protection exists on x86 only.
case $(uname -m) in x86_64 | i?86) required="$required -fcf-protection" ;; esac
# shellcheck disable=SC2086 # one flag a word
check_compile_flags "$build/compile_commands.json" posix $required
grep -q -- '-Wl,-z,relro,-z,now' "$build/CMakeFiles/tagfind.dir/link.txt" || fail "the tool is linked without -z relro -z now"

# Reported only: control-flow protection marks a binary only when every
# object linked into it carries the mark, the C library's start files and
# archive members included.
if [[ $required == *-fcf-protection* ]]; then
    notes=$(readelf -nW "$tool")
    if grep -q 'x86 feature: IBT, SHSTK' <<<"$notes"; then
        echo "--- CET: the binary is marked for IBT and SHSTK"
    else
        libc=$(realpath "$(g++ -print-file-name=libc.a)")
        members=$(ar t "$libc" | wc -l)
        marked=$(readelf -nW "$libc" 2>/dev/null | grep -c 'x86 feature: IBT, SHSTK' || true)
        echo "--- CET: not marked; objects compiled with -fcf-protection, but $marked of the $members members of $libc carry the IBT and SHSTK note"
    fi
fi

# The hardened binary still does its job.
check_example "the hardened tool" "$PWD" "$tool"
checks_done "hardening: PIE, GNU_RELRO, BIND_NOW, the stack protector and the compile flags all in place"
