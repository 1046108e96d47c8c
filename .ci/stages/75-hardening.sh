#!/usr/bin/env bash
# The shipped Linux binary, checked as a distribution checks its packages:
# a PIE (ELF type ET_DYN) with a GNU_RELRO segment and BIND_NOW, linked the
# way its configure step said, and every object of the tool compiled with the
# hardening flags, as the build's compile commands show. hardening-check
# cannot serve here: it looks for these in dynamic symbols, which a static PIE
# has none of. What cannot apply (control-flow marking when the C library's
# objects lack it) is reported, not failed.
set -euo pipefail
need_packages cmake make g++ binutils python3

build=build-hardening
# The release preset's settings, in a folder of this stage's own.
mkdir -p "$build"
cmake --preset default -B "$build" -DTAGFIND_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF \
    | tee "$build/configure.log"
cmake --build "$build" -j "$JOBS" --target tagfind
tool=$build/tagfind

failed=0
fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# Whole outputs, read once: grep -q leaving a pipe early would fail it.
header=$(readelf -hW "$tool")
segments=$(readelf -lW "$tool")
dynamic=$(readelf -dW "$tool")
notes=$(readelf -nW "$tool")

grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "$tool is not a PIE (ELF type is not ET_DYN)"
grep -Eq '^[[:space:]]*GNU_RELRO' <<<"$segments" || fail "$tool has no GNU_RELRO segment"
grep -Eq '\(FLAGS\)[[:space:]].*BIND_NOW|\(FLAGS_1\)[[:space:]].*NOW' <<<"$dynamic" || fail "$tool is not BIND_NOW"

# The binary is what the status line said it would be.
way=$(sed -n 's/^-- tagfind links as //p' "$build/configure.log")
echo "--- linked as: $way"
case $way in
    "a static PIE"*)
        grep -q 'INTERP' <<<"$segments" && fail "$tool should be static but asks for a loader"
        if [[ $way == *"packed relative relocations"* ]]; then
            grep -q '(RELR)' <<<"$dynamic" || fail "$tool should have packed relative relocations"
        fi
        ;;
    "a dynamic PIE")
        grep -q 'INTERP' <<<"$segments" || fail "$tool should be dynamic but has no loader"
        ;;
    *) fail "the release build links as \"$way\", not as a PIE" ;;
esac

# Every object of the tool compiled with the hardening flags.
required="-fPIE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection"
# Control-flow protection exists on x86 only.
case $(uname -m) in x86_64 | i?86) required="$required -fcf-protection" ;; esac
echo "--- compile flags required of every object of the tool: $required"
python3 .ci/lib/compile_flags.py "$build/compile_commands.json" "$PWD/src" posix $required || failed=1
grep -q -- '-Wl,-z,relro,-z,now' "$build/CMakeFiles/tagfind.dir/link.txt" || fail "the tool is linked without -z relro -z now"
grep -q 'not available here' "$build/configure.log" && fail "a hardening flag was left out: $(grep 'tagfind hardening' "$build/configure.log")"

# Reported only: control-flow protection marks a binary only when every
# object linked into it carries the mark, the C library's start files and
# archive members included.
if [[ $required == *-fcf-protection* ]]; then
    if grep -q 'x86 feature: IBT, SHSTK' <<<"$notes"; then
        echo "--- CET: the binary is marked for IBT and SHSTK"
    else
        libc=$(realpath "$(g++ -print-file-name=libc.a)")
        members=$(ar t "$libc" | wc -l)
        marked=$(readelf -nW "$libc" 2>/dev/null | grep -c 'x86 feature: IBT, SHSTK' || true)
        echo "--- CET: not marked; objects compiled with -fcf-protection, but $marked of the $members members of $libc carry the IBT and SHSTK note"
    fi
fi

# The hardened binary still does its job: the example dialogue, byte for byte.
(cd examples && printf '1\n5\n' | "../$tool" example -lotag -hitag) >"$build/example.out"
cmp -s "$build/example.out" examples/example.expected ||
    fail "the hardened tool answered the example otherwise: $(diff examples/example.expected "$build/example.out")"

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "hardening: PIE, GNU_RELRO, BIND_NOW and the compile flags all in place"
