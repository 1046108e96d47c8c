# shellcheck shell=bash
# The checks that more than one of the CI stages, packaging/release and the
# tests make, each written once here. Sourced:
#
#   source .ci/lib/checks.sh
#
# A check reports what it finds with fail and goes on, so that one run shows
# every finding; checks_done then ends the caller. packaging/release sets
# fail_fast=yes first, since each of its steps builds on the last.
#
# Paths handed to a check that changes folder (check_example) must be
# absolute; the others may be relative to the current folder.

# The checkout this library belongs to, for the manifest.
checks_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
failures=0
fail_label=${fail_label:-FAILED}
fail_fast=${fail_fast:-}

# fail MESSAGE...: reports a finding.
fail() {
    echo "$fail_label: $*" >&2
    failures=$((failures + 1))
    if [ -n "$fail_fast" ]; then
        exit 1
    fi
}

# checks_done SUMMARY: exits with status 1 if anything failed, or prints SUMMARY.
checks_done() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures finding(s)" >&2
        exit 1
    fi
    echo "$*"
}

# manifest SECTION [VERSION]: the lines of packaging/manifest's [SECTION],
# VERSION put in for the word VERSION.
manifest() {
    local lines
    lines=$(awk -v section="[$1]" '
        /^\[/ { inside = ($0 == section); next }
        inside && !/^(#|$)/ { print }' "$checks_root/packaging/manifest")
    # Called inside $(...), where fail's count would be lost: the caller's errexit ends it instead.
    [ -n "$lines" ] || { echo "$fail_label: packaging/manifest has no section [$1]" >&2; return 1; }
    if [ $# -gt 1 ]; then
        lines=${lines//VERSION/$2}
    fi
    echo "$lines"
}

# check_files WHAT DIR EXPECTED: the files under DIR are EXPECTED's lines
# (paths below DIR, in any order), no more and no fewer.
check_files() {
    local found expected
    found=$(cd "$2" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
    expected=$(LC_ALL=C sort <<<"$3")
    [ "$found" = "$expected" ] ||
        fail "$1 holds other files than expected (< expected, > found):
$(diff <(echo "$expected") <(echo "$found"))"
}

# link_way CONFIGURE_LOG: the way configure said it links the tool.
link_way() {
    sed -n 's/^-- tagfind links as //p' "$1"
}

# check_configure CONFIGURE_LOG [WAY]: configure left no hardening flag out
# (and, given WAY, said that it links the tool as WAY); its two status lines
# are shown.
check_configure() {
    local log=$1 lines
    lines=$(grep '^-- tagfind \(links\|hardening\)' "$log") || true
    echo "$lines"
    [ -n "$lines" ] || fail "$log holds no status line of cmake/hardening.cmake"
    if grep -q 'not available here' <<<"$lines"; then
        fail "a hardening flag was left out: $(grep 'hardening' <<<"$lines")"
    fi
    if [ $# -gt 1 ] && [ "$(link_way "$log")" != "$2" ]; then
        fail "the tool is linked as \"$(link_way "$log")\", not as $2"
    fi
}

# check_elf FILE WAY [MACHINE]: FILE is a PIE linked as WAY (the words of
# configure's "tagfind links as WAY"), with a GNU_RELRO segment and every
# symbol bound at start (BIND_NOW), for MACHINE as readelf names it (X86-64,
# AArch64) when given.
check_elf() {
    local file=$1 way=$2 header segments dynamic
    # Whole outputs, read once: grep -q leaving a pipe early would fail it.
    header=$(readelf -hW "$file") || { fail "$file is not an ELF file"; return; }
    segments=$(readelf -lW "$file")
    dynamic=$(readelf -dW "$file")
    if [ $# -gt 2 ]; then
        grep -Eq "Machine:.*[[:space:]]$3\$" <<<"$header" || fail "$file is not for $3"
    fi
    grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" || fail "$file is not a PIE (its ELF type is not ET_DYN)"
    grep -Eq '^[[:space:]]*GNU_RELRO' <<<"$segments" || fail "$file has no GNU_RELRO segment"
    grep -Eq '\(FLAGS\)[[:space:]].*BIND_NOW|\(FLAGS_1\)[[:space:]].*NOW' <<<"$dynamic" || fail "$file is not BIND_NOW"
    local interpreter=no packed=no
    grep -q 'INTERP' <<<"$segments" && interpreter=yes
    grep -q '(RELR)' <<<"$dynamic" && packed=yes
    case $way in
        "a static PIE with packed relative relocations")
            [ $interpreter = no ] || fail "$file should be static but asks for a loader"
            [ $packed = yes ] || fail "$file should have packed relative relocations"
            ;;
        "a static PIE")
            [ $interpreter = no ] || fail "$file should be static but asks for a loader"
            [ $packed = no ] || fail "$file has packed relative relocations, which its link way does not name"
            ;;
        "a dynamic PIE")
            [ $interpreter = yes ] || fail "$file should be dynamic but has no loader"
            ;;
        *) fail "$file: \"$way\" is not a way of linking a PIE" ;;
    esac
}

# check_stripped FILE: FILE holds no symbol table.
check_stripped() {
    local sections
    sections=$(readelf -SW "$1")
    ! grep -q '\.symtab' <<<"$sections" || fail "$1 is not stripped"
}

# check_stack_protector NM ARCHIVE PROGRAM: the stack protector checks
# functions of ARCHIVE (an object of it calls the protector's failure
# routine), and its run-time is linked into PROGRAM; NM is the nm for their
# target.
check_stack_protector() {
    local nm=$1 archive=$2 program=$3 protected symbols
    protected=$("$nm" -A "$archive" | grep -c ' U __stack_chk_fail$') || true
    [ "$protected" -gt 0 ] || fail "no object of $archive calls __stack_chk_fail"
    symbols=$("$nm" "$program")
    grep -q ' T __stack_chk_fail$' <<<"$symbols" || fail "$program lacks the stack protector's run-time"
}

# check_compile_flags COMPILE_COMMANDS PLATFORM FLAG...: every source of
# the tool for PLATFORM (posix or windows) was compiled with every FLAG.
check_compile_flags() {
    local commands=$1 platform=$2
    shift 2
    echo "--- compile flags required of every object of the tool: $*"
    python3 "$checks_root/.ci/lib/compile_flags.py" "$commands" "$checks_root/src" "$platform" "$@" ||
        fail "the tool's objects lack hardening flags"
}

# check_windows_imports OBJDUMP FILE: FILE imports nothing beyond Windows'
# own DLLs (advapi32 for the random numbers that seed the stack protector's
# guard).
check_windows_imports() {
    local imports
    imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -f | tr '\n' ' ')
    echo "$2 imports: $imports"
    [ "$imports" = "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ] || fail "$2 needs DLLs that Windows does not ship"
}

# check_windows_program OBJDUMP FILE SOURCE_DIR: FILE, the tool for Windows,
# imports only Windows' own DLLs; it may be loaded anywhere in the 64-bit
# space (ASLR with high entropy, with the relocations for it) and its data
# cannot be run (DEP); it carries its manifest and its version information,
# which names the version and the description of SOURCE_DIR's project().
check_windows_program() {
    local objdump=$1 tool=$2 source=$3 headers characteristics resources manifest version description strings
    check_windows_imports "$objdump" "$tool"
    headers=$("$objdump" -p "$tool")
    echo "--- $tool: $(grep -E '^(Magic|Subsystem)' <<<"$headers" | tr -s '\t\n' '  ')"
    characteristics=$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$headers")
    echo "$characteristics" | sed '$d'
    local flag
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        grep -qw "$flag" <<<"$characteristics" || fail "$tool lacks $flag"
    done
    # ASLR moves the image only if it keeps its base relocations.
    grep -Eq '^Entry 5 [0-9a-f]+ [0-9a-f]*[1-9a-f][0-9a-f]* Base Relocation Directory' <<<"$headers" ||
        fail "$tool has no base relocations, so Windows cannot move it"

    # The resources: type 16 (RT_VERSION) and type 24 (RT_MANIFEST), each as resource 1.
    resources=$(sed -n '/^The .rsrc Resource Directory section:/,/Resources start at/p' <<<"$headers")
    echo "$resources"
    local type
    for type in 0x000010 0x000018; do
        grep -Eq "^0[0-9a-f]{2}   Entry: ID: $type," <<<"$resources" || fail "$tool has no resource of type $type"
    done
    # The manifest's settings and the version's strings, as the program holds them.
    manifest=$(strings "$tool" | sed -n '/<assembly /,/<\/assembly>/p')
    local setting
    for setting in 'level="asInvoker"' '<ws2:longPathAware>true</ws2:longPathAware>' '<supportedOS Id='; do
        grep -qF "$setting" <<<"$manifest" || fail "the manifest lacks $setting"
    done
    echo "--- manifest: $(grep -c '<supportedOS Id=' <<<"$manifest") supported Windows versions"
    version=$(sed -n 's/^project(.* VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
    description=$(sed -n 's/^project(.* DESCRIPTION "\([^"]*\)".*/\1/p' "$source/CMakeLists.txt")
    strings=$(strings -el "$tool" | tr '\n' '|')
    echo "--- version information: ${strings#*|VS_VERSION_INFO|}"
    local pair
    for pair in "FileVersion|$version|" "ProductVersion|$version|" "ProductName|tagfind|" \
        "OriginalFilename|tagfind.exe|" "FileDescription|$description|"; do
        [[ $strings == *"|$pair"* ]] || fail "the version information lacks ${pair//|/ }"
    done
    [[ $strings =~ \|LegalCopyright\|Copyright\ [^|]*the\ tagfind\ authors\| ]] ||
        fail "the version information's copyright is not the tagfind authors'"
}

# check_example WHAT SOURCE_DIR [--crlf] COMMAND...
# check_example WHAT SOURCE_DIR --page INDEX_HTML
# The example dialogue, `printf '1\n5\n' | tagfind example -lotag -hitag` in
# SOURCE_DIR/examples, prints SOURCE_DIR/examples/example.expected byte for
# byte and ends with status 0. COMMAND is the tool with what runs it (an
# emulator, wine) before it; --crlf expects the line ends of Windows. With
# --page the answers are typed into the page in headless Chromium
# (packaging/smoke-page.mjs, with the browser tests' modules, which
# `npm ci --prefix SOURCE_DIR/tests/web` installs).
check_example() {
    local what=$1 source=$2 expected=$2/examples/example.expected crlf=
    shift 2
    if [ "$1" = --page ]; then
        node "$source/packaging/smoke-page.mjs" --page "$2" --map "$source/examples/example.map" \
            --expected "$expected" --modules "$source/tests/web" || fail "$what does not answer the example in Chromium"
        return
    fi
    if [ "$1" = --crlf ]; then
        crlf=yes
        shift
    fi
    local answer status=0 wanted
    answer=$(mktemp)
    wanted=$(mktemp)
    if [ -n "$crlf" ]; then
        sed -z 's/\n/\r\n/g' "$expected" >"$wanted"
    else
        cp "$expected" "$wanted"
    fi
    (cd "$source/examples" && printf '1\n5\n' | "$@" example -lotag -hitag) >"$answer" || status=$?
    local difference
    difference=$(diff <(od -c "$wanted") <(od -c "$answer") | head -n 20) || true
    rm -f "$answer" "$wanted"
    if [ "$status" -ne 0 ]; then
        fail "$what answers the example with exit status $status"
    elif [ -n "$difference" ]; then
        fail "$what answers the example otherwise (< expected, > answered):
$difference"
    else
        echo "$what gives the example's transcript"
    fi
}
