#!/usr/bin/env bash
# The browser page: built with emscripten (the web preset) together with its
# release zip, which must hold the files the build says it packs; unzipped to
# a temporary folder and opened from there, from disk, in Chromium, driven by
# puppeteer-core (pinned in tests/web), against the native tool of the
# default build: same maps, same names, same answers piped in.
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
source .ci/lib/builds.sh
source .ci/lib/checks.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages web default) chromium unzip
# A node from elsewhere than Debian brings its own npm, which Debian's npm
# package would conflict with; Debian's node comes without one.
command -v node >/dev/null || need_packages nodejs
command -v npm >/dev/null || need_packages npm

ci_build web default
build=$(ci_build_dir web)
tool=$(ci_build_dir default)/tagfind

zips=("$build"/tagfind-web-*.zip)
[ ${#zips[@]} -eq 1 ] || { echo "expected one zip, found: ${zips[*]}" >&2; exit 1; }
name=$(basename "${zips[0]}" .zip)
unpacked=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$unpacked" "$logs"' EXIT
unzip -q "${zips[0]}" -d "$unpacked"
# The page, whole, in one folder: the members web/CMakeLists.txt packs, as it lists them.
check_files "${zips[0]}" "$unpacked" "$(cat "$build/zip-members.txt")"
[ -f "$unpacked/$name/index.html" ] || fail "${zips[0]} has no $name/index.html"
checks_done "$(basename "${zips[0]}"): $(wc -l <"$build/zip-members.txt") files in $name/"

# The browser tests, every script of tests/web named *_test.mjs and the
# benchmark, each given the options it takes of these. A new test script
# takes a line here; one without a line fails the stage.
declare -A value=(
    [--page]="$unpacked/$name/index.html"
    [--tool]=$tool
    [--examples]=examples
    [--version]=${name#tagfind-web-}
    [--screenshot]=$build/web-example.png
)
web_tests=(
    # The report byte for byte against the console tool, on a table of maps and answers.
    "page_test.mjs --page --tool --examples --screenshot"
    # The plain answers and the other hooks, on maps made for each case.
    "answers_test.mjs --page --version --tool"
    # The page as a person meets it: empty state, plan, layout and axe-core.
    "quality_test.mjs --page --examples"
    # The faults that one state and one render keep out: races, stale hooks, layout, names, the policy.
    "faults_test.mjs --page --tool"
    # The page at work on a folder of maps, against the console tool on each.
    "mod_test.mjs --page --tool"
    # The plan: walls as lines, shapes in forced colours, Save the plan, print; plan.js alone.
    "plan_test.mjs --page --examples"
    # The costs on the largest maps, failing where one is over twice its target; last, on a quiet machine.
    "bench.mjs --page --limits"
)
listed=" "
for line in "${web_tests[@]}"; do
    listed+="${line%% *} "
done
for script in tests/web/*_test.mjs; do
    [[ $listed == *" $(basename "$script") "* ]] || fail "$script is not listed in ${BASH_SOURCE[0]}'s web_tests"
done
checks_done "browser tests: ${listed% }"

# The browser is the system's; puppeteer-core never downloads one.
npm ci --prefix tests/web --no-audit --no-fund
# The test scripts side by side, each with a browser of its own and its
# output kept apart; then the benchmark, alone, on a quiet machine.
declare -A pid_of=()
run_web_test() {
    local script=$1 options=$2 args=() option
    for option in $options; do
        if [ -n "${value[$option]+set}" ]; then
            args+=("$option" "${value[$option]}")
        else
            args+=("$option")
        fi
    done
    echo "--- node tests/web/$script ${args[*]}"
    node "tests/web/$script" "${args[@]}"
}
for line in "${web_tests[@]}"; do
    read -r script options <<<"$line"
    [ "$script" = bench.mjs ] && continue
    run_web_test "$script" "$options" >"$logs/$script.log" 2>&1 &
    pid_of[$script]=$!
done
failed=()
for script in "${!pid_of[@]}"; do
    wait "${pid_of[$script]}" || failed+=("$script")
done
for line in "${web_tests[@]}"; do
    read -r script _ <<<"$line"
    [ -f "$logs/$script.log" ] && cat "$logs/$script.log"
done
[ ${#failed[@]} -eq 0 ] || fail "browser tests failed: ${failed[*]}"
checks_done "browser tests: passed side by side"
for line in "${web_tests[@]}"; do
    read -r script options <<<"$line"
    [ "$script" = bench.mjs ] && run_web_test "$script" "$options"
done

echo "--- sizes in bytes"
wc -c "$unpacked/$name"/* "${zips[0]}" "$build/web-example.png"
