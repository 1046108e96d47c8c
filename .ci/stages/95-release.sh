#!/usr/bin/env bash
# The release command, run twice on the last commit, side by side: once on
# the builds that this run made and tested in this checkout (--ci-builds;
# their suites ran in the stages before), and once in a clone in a folder of
# another name and length, built there from a clean export. Each run
# smoke-tests every binary artefact where it runs (natively, under
# qemu-aarch64, under wine, in Chromium) and checks its SHA256SUMS; the two
# runs must write the files of packaging/manifest's [release], the same
# bytes, and README's download table must name those files.
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
source .ci/lib/builds.sh
source .ci/lib/checks.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages default aarch64 windows web) git gzip tar zip unzip binutils dpkg-dev lintian chromium
# A node from elsewhere than Debian brings its own npm, which Debian's npm
# package would conflict with; Debian's node comes without one.
command -v node >/dev/null || need_packages nodejs
command -v npm >/dev/null || need_packages npm

ci_build default aarch64 windows web
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
release_files=$(manifest release "$version")

# README's table of downloads names the release's files, with VERSION for the version.
documented=$(sed -n '/^## Download$/,/^## /p' README.md | sed -n 's/^| `\([^`]*\)` |.*/\1/p')
[ "$(LC_ALL=C sort <<<"$documented")" = "$(manifest release | LC_ALL=C sort)" ] ||
    fail "README's download table names other files than packaging/manifest's [release]:
$(diff <(manifest release | LC_ALL=C sort) <(LC_ALL=C sort <<<"$documented"))"
checks_done "README's download table names the release's $(wc -l <<<"$release_files") files"

scratch=$(mktemp -d)
clone=$scratch/a/clone/in/a/folder/of/another/length
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

echo "--- packaging/release --no-test, in a clone in another folder (its output follows the first run's)"
git clone -q --no-checkout . "$clone"
git -C "$clone" checkout -q --detach "$(git rev-parse HEAD)"
"$clone/packaging/release" --no-test "$scratch/second" >"$scratch/second.log" 2>&1 &
pid=$!

echo "--- packaging/release --no-test --ci-builds, on this run's builds"
packaging/release --no-test --ci-builds "$scratch/first"

status=0
wait "$pid" || status=$?
pid=
echo "--- the clone's run"
cat "$scratch/second.log"
[ "$status" -eq 0 ] || { echo "FAILED: packaging/release in the clone" >&2; exit 1; }

echo "--- the same bytes twice"
first=$(cd "$scratch/first" && ls)
second=$(cd "$scratch/second" && ls)
[ "$first" = "$second" ] || fail "the runs wrote other files:
$(diff <(echo "$first") <(echo "$second"))"
check_files "the release" "$scratch/first" "$release_files"
# listing FILE: the members of an archive, with their sizes, modes, owners and times.
listing() {
    case $1 in
        *.deb) dpkg-deb --contents "$1" ;;
        *.tar.gz) tar -tzvf "$1" ;;
        *.zip) unzip -Z -l "$1" ;;
        *) cat "$1" ;;
    esac
}
for file in $first; do
    if ! cmp "$scratch/first/$file" "$scratch/second/$file"; then
        fail "$file differs between the runs:
$(diff <(listing "$scratch/first/$file") <(listing "$scratch/second/$file"))"
    fi
done
(cd "$scratch/second" && sha256sum --strict -c SHA256SUMS) || fail "the clone's SHA256SUMS"
checks_done "release: the same $(wc -l <<<"$first") files from this run's builds and from $(dirname "$clone")"
