# shellcheck shell=bash
# The builds that CI makes, each configured and built once a run, and the
# stages and the release after it reuse them. Sourced:
#
#   source .ci/lib/builds.sh
#   ci_build default windows     # builds those not yet built in this run
#   echo "$(ci_build_dir windows)"
#
# A build's configure and build output go to configure.log and build.log in
# its folder; a failure shows their ends. Under .ci/run (which sets
# CI_RUN_ID) a build already made in the same run is not configured or built
# again; a stage run alone builds what it needs itself, and an up-to-date
# folder costs only a configure.

# Every time stamp that a build writes (the page's zip) is the last commit's,
# so that the release can take the builds as they are.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi
JOBS=${JOBS:-$(nproc)}
CLANG_VERSION=${CLANG_VERSION:-14}

# ci_build_dir NAME: the build's folder, below the checkout: the presets'
# own, and build for the native one, where README's commands build.
ci_build_dir() {
    case $1 in
        default) echo build ;;
        *) echo "out/build/$1" ;;
    esac
}

# ci_build_packages NAME...: the Debian packages that configuring and building NAME need.
ci_build_packages() {
    local name
    for name in "$@"; do
        case $name in
            default) echo cmake make g++ googletest libgtest-dev libbenchmark-dev ;;
            clang | sanitizer) echo cmake make "clang-$CLANG_VERSION" "libclang-rt-$CLANG_VERSION-dev" googletest libgtest-dev ;;
            fuzz) echo cmake make "clang-$CLANG_VERSION" "libclang-rt-$CLANG_VERSION-dev" ;;
            windows) echo cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest ;;
            s390x) echo cmake make g++-s390x-linux-gnu qemu-user googletest ;;
            aarch64) echo cmake make g++-aarch64-linux-gnu qemu-user googletest ;;
            web) echo cmake make emscripten ;;
            *) echo "ci_build_packages: no build named $name" >&2; return 1 ;;
        esac
    done | tr ' ' '\n' | sort -u
}

# The builds, one a line: how each is configured, with warnings as errors.
# `default` is README's build, the default preset's settings and the
# release's native build; its compile commands serve the hardening stage and
# its micro-benchmarks the bench stage. `clang` is the same with clang, whose
# compile commands the static checks read.
ci_configure() {
    local dir
    dir=$(ci_build_dir "$1")
    case $1 in
        default) cmake -S . -B "$dir" -DTAGFIND_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DTAGFIND_BENCHMARKS=ON ;;
        clang) CXX="clang++-$CLANG_VERSION" cmake -S . -B "$dir" -DTAGFIND_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ;;
        sanitizer) CXX="clang++-$CLANG_VERSION" cmake --preset sanitizer -DTAGFIND_WERROR=ON ;;
        fuzz) CXX="clang++-$CLANG_VERSION" cmake -S . -B "$dir" -DTAGFIND_FUZZ=ON -DTAGFIND_WERROR=ON \
            -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;
        windows) cmake --preset windows -DTAGFIND_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ;;
        s390x | aarch64) cmake --preset "$1" -DTAGFIND_WERROR=ON ;;
        # The page's build has no warnings option of its own to add.
        web) cmake --preset web ;;
        *) echo "ci_configure: no build named $1" >&2; return 1 ;;
    esac
}

# ci_build_one NAME: configures and builds NAME, its output in its folder's logs.
ci_build_one() {
    local name=$1 dir targets=()
    dir=$(ci_build_dir "$name")
    # The fuzz build is for its two fuzzers only.
    [ "$name" = fuzz ] && targets=(--target fuzz_run fuzz_value)
    mkdir -p "$dir"
    rm -f "$dir/.ci-built"
    if ! ci_configure "$name" >"$dir/configure.log" 2>&1; then
        echo "--- the $name build's configure failed:" >&2
        tail -n 60 "$dir/configure.log" >&2
        return 1
    fi
    if ! cmake --build "$dir" -j "$JOBS" "${targets[@]}" >"$dir/build.log" 2>&1; then
        echo "--- the $name build failed:" >&2
        grep -B2 -A12 -m 10 -E 'error|Error' "$dir/build.log" >&2 || tail -n 60 "$dir/build.log" >&2
        return 1
    fi
    echo "${CI_RUN_ID:-}" >"$dir/.ci-built"
}

# ci_build NAME...: the builds named that this run has not made yet, side by
# side: their configure steps probe the toolchain one program at a time and
# would otherwise keep most processors idle.
ci_build() {
    local name dir pending=() pids=() broken=() started=$SECONDS
    for name in "$@"; do
        dir=$(ci_build_dir "$name")
        if [ -n "${CI_RUN_ID:-}" ] && [ "$(cat "$dir/.ci-built" 2>/dev/null)" = "$CI_RUN_ID" ]; then
            continue
        fi
        pending+=("$name")
    done
    [ ${#pending[@]} -gt 0 ] || return 0
    echo "--- building ${pending[*]}"
    for name in "${pending[@]}"; do
        ci_build_one "$name" &
        pids+=($!)
    done
    local i
    for i in "${!pending[@]}"; do
        wait "${pids[$i]}" || broken+=("${pending[$i]}")
    done
    for name in "${pending[@]}"; do
        dir=$(ci_build_dir "$name")
        grep -E '^-- tagfind (links|hardening)' "$dir/configure.log" | sed "s/^--/$name:/" || true
        grep -A6 '^CMake Warning' "$dir/configure.log" || true
    done
    if [ ${#broken[@]} -gt 0 ]; then
        echo "FAILED: the ${broken[*]} build(s); their logs are configure.log and build.log in their folders" >&2
        return 1
    fi
    echo "--- built ${pending[*]} in $((SECONDS - started)) s"
}
