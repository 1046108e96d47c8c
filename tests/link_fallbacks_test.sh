#!/usr/bin/env bash
# The link fallbacks of cmake/hardening.cmake, each configured and built anew:
#   - a sanitizer given in CMAKE_CXX_FLAGS cannot be linked statically, so the
#     tool must configure, build and run as a dynamic PIE;
#   - a linker that only warns about -z pack-relative-relocs and ignores it
#     (as linkers before that option do) must give a static PIE without packed
#     relocations;
#   - a system that its tables do not know (FreeBSD, named to CMake) gets a
#     warning that names it, and no hardening flag.
# Each case checks the status lines and the binary that the build made, with
# the ELF checks of .ci/lib/checks.sh.
#
#   link_fallbacks_test.sh SOURCE_DIR WORK_DIR CMAKE CXX PARENT_WAY
#
# PARENT_WAY is the way the enclosing build links; the linker case needs a
# toolchain that packs relocations when left alone. A case the toolchain
# cannot show is skipped (exit 77 when every case is).
set -euo pipefail

source_dir=$1 work=$2 cmake=$3 cxx=$4 parent_way=$5
jobs=${JOBS:-4}
rm -rf "$work"
mkdir -p "$work"

source "$source_dir/.ci/lib/checks.sh"
ran=0

# Configures and builds the tool in WORK/NAME with the extra cache settings
# given, then checks the status line against EXPECTED_WAY.
configure_and_build() {
    local name=$1 expected_way=$2
    shift 2
    local dir=$work/$name
    if ! "$cmake" -S "$source_dir" -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF "$@" >"$dir.configure.log" 2>&1; then
        cat "$dir.configure.log" >&2
        fail "$name: configure failed"
        return 1
    fi
    local lines
    lines=$(grep -- '^-- tagfind links as ' "$dir.configure.log" || true)
    echo "$name: $lines"
    if [ "$lines" != "-- tagfind links as $expected_way" ]; then
        fail "$name: status line is \"$lines\", not \"-- tagfind links as $expected_way\""
    fi
    if ! "$cmake" --build "$dir" --target tagfind -j "$jobs" >"$dir.build.log" 2>&1; then
        tail -n 40 "$dir.build.log" >&2
        fail "$name: build failed"
        return 1
    fi
}

# The tool without arguments prints its usage line and ends with status 1.
check_runs() {
    local name=$1 binary=$2 status=0 output
    output=$("$binary" 2>&1) || status=$?
    if [ "$status" -ne 1 ] || [ "$output" != "USAGE: tagfind.exe <FILENAME.MAP> (-lotag) (-hitag)" ]; then
        fail "$name: the tool answered \"$output\" with status $status"
    fi
}


# Sanitizer in the user's flags: a dynamic PIE that runs.
probe=$work/probe.cpp
echo 'int main() { return 0; }' >"$probe"
if "$cxx" -fsanitize=address "$probe" -o "$work/probe" >/dev/null 2>&1; then
    ran=$((ran + 1))
    if configure_and_build sanitizer "a dynamic PIE" -DCMAKE_CXX_FLAGS=-fsanitize=address; then
        binary=$work/sanitizer/tagfind
        check_elf "$binary" "a dynamic PIE"
        symbols=$(nm "$binary" 2>&1 || true)
        grep -q __asan_init <<<"$symbols" || fail "sanitizer: the tool has no AddressSanitizer in it"
        check_runs sanitizer "$binary"
    fi
else
    echo "sanitizer: skipped, $cxx cannot link -fsanitize=address here"
fi

# A linker without packed relocations, put in the compiler's way with -B.
if [ "$parent_way" = "a static PIE with packed relative relocations" ]; then
    ran=$((ran + 1))
    old_linker=$work/old-linker
    mkdir -p "$old_linker"
    real_ld=$(command -v ld)
    cat >"$old_linker/ld" <<EOF
#!/usr/bin/env bash
# Warns about -z pack-relative-relocs and drops it, as a linker from before it does.
args=()
for a in "\$@"; do
    if [ "\$a" = pack-relative-relocs ] && [ "\${args[-1]:-}" = -z ]; then
        unset 'args[-1]'
        echo "ld: warning: -z pack-relative-relocs ignored" >&2
        continue
    fi
    args+=("\$a")
done
touch "$old_linker/used"
exec "$real_ld" "\${args[@]}"
EOF
    chmod +x "$old_linker/ld"
    if configure_and_build old-linker "a static PIE" "-DCMAKE_EXE_LINKER_FLAGS=-B$old_linker/"; then
        binary=$work/old-linker/tagfind
        [ -e "$old_linker/used" ] || fail "old-linker: the build never ran the old linker"
        check_elf "$binary" "a static PIE"
        check_runs old-linker "$binary"
    fi
else
    echo "old-linker: skipped, this toolchain links as $parent_way when left alone"
fi

# A system without rows in the tables: configured only, as a cross build for
# it, which the host's compiler cannot make but configure runs through.
ran=$((ran + 1))
dir=$work/unknown-system
if "$cmake" -S "$source_dir" -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_SYSTEM_NAME=FreeBSD >"$dir.configure.log" 2>&1; then
    lines=$(grep -E -- '^-- tagfind (links|hardening)' "$dir.configure.log" || true)
    echo "unknown-system: $lines"
    [ "$lines" = "-- tagfind links as the toolchain's default
-- tagfind hardening: none (no flags known for FreeBSD)" ] || fail "unknown-system: status lines \"$lines\""
    # CMake wraps a warning over lines of its own.
    warning=$(sed -n '/^CMake Warning/,/^Call Stack/p' "$dir.configure.log" | tr -s ' \n' ' ')
    [[ $warning == *"has no flags for FreeBSD"* ]] || fail "unknown-system: no warning names FreeBSD: $warning"
    flags=$(cat "$dir/CMakeFiles/tagfind.dir/flags.make" "$dir/CMakeFiles/tagfind.dir/link.txt")
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE -fPIE -static-pie relro; do
        [[ $flags != *"$flag"* ]] || fail "unknown-system: the tool still gets $flag"
    done
else
    cat "$dir.configure.log" >&2
    fail "unknown-system: configure failed"
fi

if [ "$ran" -eq 0 ]; then
    exit 77
fi
if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "link fallbacks: as expected"
