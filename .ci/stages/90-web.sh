#!/usr/bin/env bash
# The browser page: built with emscripten (the web preset) together with its
# release zip, which must hold the files the build says it packs; unzipped to
# a temporary folder and opened from there, from disk, in Chromium and in
# Firefox ESR, driven by puppeteer-core (pinned in tests/web; Chromium
# through its DevTools protocol, Firefox through WebDriver BiDi), against the
# native tool of the default build: same maps, same names, same answers
# piped in.
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
source .ci/lib/builds.sh
source .ci/lib/checks.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages web default) chromium firefox-esr unzip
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
# The page, whole, in one folder: the members web/CMakeLists.txt packs, as
# it lists them, which are index.html alone (its scripts and style sheet in it).
check_files "${zips[0]}" "$unpacked" "$(cat "$build/zip-members.txt")"
[ "$(cat "$build/zip-members.txt")" = "$name/index.html" ] || fail "${zips[0]} is to hold $name/index.html alone, not: $(cat "$build/zip-members.txt")"
[ -f "$unpacked/$name/index.html" ] || fail "${zips[0]} has no $name/index.html"
checks_done "$(basename "${zips[0]}"): $name/index.html alone"

# The browser tests, every script of tests/web named *_test.mjs and the
# benchmark, each given the options it takes of these, each test script run
# in every browser of `browsers`. A new test script takes a line here; one
# without a line fails the stage.
browsers=(chromium firefox)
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
    # Lists at the window's height, the phone and zoomed layouts, print, safe exports and names, the one-file page.
    "design_test.mjs --page"
    # The page at work on a folder of maps, against the console tool on each.
    "mod_test.mjs --page --tool"
    # The page as a designer's daily tool: the link's sector, the keyboard in the long tables, the filter, changes by sector.
    "designer_test.mjs --page"
    # The plan: walls as lines, shapes in forced colours, Save the plan, print; plan.js alone.
    "plan_test.mjs --page --examples"
    # Sectors, walls and sprites: every hook of every kind, on maps with each edge of the sprite table.
    "kinds_test.mjs --page --tool"
    # The costs on the largest maps in each browser, failing where one is over twice its target; last, on a quiet machine.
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

# The page's pure modules on small tables of their own, in node, before
# any browser starts: a fault in their logic is told here, by name.
echo "--- node --test tests/web/unit/"
node --test tests/web/unit/
checks_done "the page's modules: their unit tests passed"

# The browsers are the system's; puppeteer-core never downloads one.
npm ci --prefix tests/web --no-audit --no-fund
# The test scripts side by side, each in each browser, each run with a
# browser of its own and its output kept apart; then the benchmark, alone,
# on a quiet machine, in every browser one after the other.
declare -A pid_of=()
# run_web_test BROWSER SCRIPT OPTIONS: BROWSER is one, or for the benchmark
# several, comma separated. Each browser's screenshot is a file of its own.
run_web_test() {
    local browser=$1 script=$2 options=$3 args=() option
    for option in $options; do
        if [ "$option" = --screenshot ] && [ "$browser" != chromium ]; then
            args+=("$option" "${value[$option]%.png}-$browser.png")
        elif [ -n "${value[$option]+set}" ]; then
            args+=("$option" "${value[$option]}")
        else
            args+=("$option")
        fi
    done
    echo "--- node tests/web/$script --browser $browser ${args[*]}"
    local started=$SECONDS status=0
    node "tests/web/$script" --browser "$browser" "${args[@]}" || status=$?
    echo "--- $script in $browser: $((SECONDS - started)) s"
    return "$status"
}
started=$SECONDS
for line in "${web_tests[@]}"; do
    read -r script options <<<"$line"
    [ "$script" = bench.mjs ] && continue
    for browser in "${browsers[@]}"; do
        run_web_test "$browser" "$script" "$options" >"$logs/$script.$browser.log" 2>&1 &
        pid_of[$script.$browser]=$!
    done
done
failed=()
for run in "${!pid_of[@]}"; do
    wait "${pid_of[$run]}" || failed+=("$run")
done
summary=()
for line in "${web_tests[@]}"; do
    read -r script _ <<<"$line"
    for browser in "${browsers[@]}"; do
        log=$logs/$script.$browser.log
        [ -f "$log" ] || continue
        cat "$log"
        # Each script's last count, "BROWSER: N passed, N failed, N skipped", and its time.
        summary+=("$(printf '%-18s %s (%s)' "$script" "$(grep -E "^$browser: [0-9]+ passed" "$log" | tail -n 1 || echo "$browser: no count")" \
            "$(grep -Eo '[0-9]+ s$' "$log" | tail -n 1 || echo 'no time')")")
    done
done
echo "--- browser tests, each script in each browser"
printf '%s\n' "${summary[@]}"
[ ${#failed[@]} -eq 0 ] || fail "browser tests failed: ${failed[*]}"
checks_done "browser tests: passed side by side in ${browsers[*]} in $((SECONDS - started)) s"
started=$SECONDS
for line in "${web_tests[@]}"; do
    read -r script options <<<"$line"
    if [ "$script" = bench.mjs ]; then
        browser_list="${browsers[*]}"
        # A figure over its limit where other work shares the machine is
        # measured once more; over a limit a second time fails the stage.
        if ! run_web_test "${browser_list// /,}" "$script" "$options"; then
            echo "--- the benchmark was over a limit: measured once more"
            run_web_test "${browser_list// /,}" "$script" "$options"
        fi
    fi
done
echo "--- the benchmark in ${browsers[*]}: $((SECONDS - started)) s"

echo "--- sizes in bytes"
wc -c "$unpacked/$name"/* "${zips[0]}" "$build"/web-example*.png
