#!/usr/bin/env bash
# The browser page: built with emscripten (the web preset) together with its
# release zip, unzipped to a temporary folder and opened from there, from
# disk, in Chromium, driven by puppeteer-core (pinned in tests/web), against
# the native tool built here: same maps, same names, same answers piped in.
set -euo pipefail
need_packages cmake make g++ emscripten chromium unzip
# A node from elsewhere than Debian brings its own npm, which Debian's npm
# package would conflict with; Debian's node comes without one.
command -v node >/dev/null || need_packages nodejs
command -v npm >/dev/null || need_packages npm

export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS
build=out/build/web
rm -f "$build"/tagfind-web-*.zip
cmake --workflow --preset web

# The console tool that the page must agree with.
cmake -S . -B build-web-native -DBUILD_TESTING=OFF -DTAGFIND_WERROR=ON
cmake --build build-web-native --target tagfind

zips=("$build"/tagfind-web-*.zip)
[ ${#zips[@]} -eq 1 ] || { echo "expected one zip, found: ${zips[*]}" >&2; exit 1; }
name=$(basename "${zips[0]}" .zip)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "${zips[0]}" -d "$unpacked"
# The page, whole, in one folder: the HTML, the style sheet, the page's
# scripts and the core's.
contents=$(cd "$unpacked" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
expected=""
for file in index.html style.css; do
    expected+="./$name/$file "
done
[ "$contents" = "$expected" ] || { echo "the zip holds: $contents" >&2; exit 1; }

# The browser is the system's; puppeteer-core never downloads one.
npm ci --prefix tests/web --no-audit --no-fund
node tests/web/page_test.mjs --page "$unpacked/$name/index.html" --tool build-web-native/tagfind \
    --examples examples --screenshot "$build/web-example.png"
# The plain answers and the other hooks, on maps made for each case.
node tests/web/answers_test.mjs --page "$unpacked/$name/index.html" --version "${name#tagfind-web-}" --tool build-web-native/tagfind
# The page as a person meets it: empty state, plan, layout and axe-core.
node tests/web/quality_test.mjs --page "$unpacked/$name/index.html" --examples examples
# The costs on the largest maps, failing where one is over twice its target.
node tests/web/bench.mjs --page "$unpacked/$name/index.html" --limits
node tests/web/faults_test.mjs --page "$unpacked/$name/index.html" --tool build-web-native/tagfind
node tests/web/mod_test.mjs --page "$unpacked/$name/index.html" --tool build-web-native/tagfind

echo "--- sizes in bytes"
wc -c web/*.html web/*.js web/*.css "$build/page/tagfind-core.js" "${zips[0]}" "$build/web-example.png"
