#!/usr/bin/env bash
# The release command, run twice on the last commit: in this checkout with
# every test suite, as a release is made, and in a clone in a folder of
# another name and length without them (their bytes are what is compared, and
# the suites ran in the first run). Each run smoke-tests every binary artefact
# where it runs (natively, under qemu-aarch64, under wine, in Chromium) and
# checks its SHA256SUMS; the two runs must write the same eight files, byte for
# byte.
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
need_packages cmake make g++ git gzip tar zip unzip binutils googletest libgtest-dev dpkg-dev lintian \
    g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 \
    emscripten chromium
# A node from elsewhere than Debian brings its own npm, which Debian's npm
# package would conflict with; Debian's node comes without one.
command -v node >/dev/null || need_packages nodejs
command -v npm >/dev/null || need_packages npm

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "--- packaging/release, with the test suites"
packaging/release "$scratch/first"

echo "--- packaging/release --no-test, in a clone in another folder"
clone=$scratch/a/clone/in/a/folder/of/another/length
git clone -q --no-checkout . "$clone"
git -C "$clone" checkout -q --detach "$(git rev-parse HEAD)"
"$clone/packaging/release" --no-test "$scratch/second"

echo "--- the same bytes twice"
first=$(cd "$scratch/first" && ls)
second=$(cd "$scratch/second" && ls)
[ "$first" = "$second" ] || { echo "the runs wrote other files:" >&2; diff <(echo "$first") <(echo "$second") >&2; exit 1; }
[ "$(wc -l <<<"$first")" -eq 8 ] || { echo "the release is not eight files: $first" >&2; exit 1; }
# listing FILE: the members of an archive, with their sizes, modes, owners and times.
listing() {
    case $1 in
        *.deb) dpkg-deb --contents "$1" ;;
        *.tar.gz) tar -tzvf "$1" ;;
        *.zip) unzip -Z -l "$1" ;;
        *) cat "$1" ;;
    esac
}
different=0
for file in $first; do
    if ! cmp "$scratch/first/$file" "$scratch/second/$file"; then
        different=1
        diff <(listing "$scratch/first/$file") <(listing "$scratch/second/$file") >&2 || true
    fi
done
[ "$different" -eq 0 ] || { echo "two runs on one commit wrote different bytes" >&2; exit 1; }
(cd "$scratch/second" && sha256sum --strict -c SHA256SUMS)
echo "release: the same eight files from $(dirname "$clone")"
