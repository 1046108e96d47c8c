#!/usr/bin/env bash
# Install and packages: the man page, dated by NEWS, renders without
# warnings; the changelog is made from NEWS as it should be, with an entry
# for the project's version; `cmake --install --strip` puts exactly the
# manifest's files in place (packaging/manifest), the binary stripped; both
# packages hold them; lintian takes the .deb without an error; and the .deb
# installs, as README tells, a tagfind that runs from PATH, answers the
# example dialogue with examples/example.expected and prints what its man
# page's example shows, with its man page and its completion found (it is
# removed again afterwards). That two builds of one commit give the same
# .deb is the release stage's check (95-release.sh).
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
source .ci/lib/builds.sh
source .ci/lib/checks.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages default) dpkg-dev groff-base git lintian bash-completion man-db

ci_build default
build=$(ci_build_dir default)

echo "--- the man page"
page=$build/doc/tagfind.1
warnings=$(groff -man -Tutf8 -ww "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
news_date=$(sed -n 's/^[0-9]*\.[0-9]*\.[0-9]* (\([0-9-]*\))$/\1/p' NEWS | head -n 1)
title=$(head -n 1 "$page")
[ "$title" = ".TH TAGFIND 1 $news_date tagfind \"User Commands\"" ] ||
    fail "the man page is headed \"$title\", not dated $news_date as NEWS's newest entry"

echo "--- the changelog from NEWS"
changelog_test=$(mktemp -d)
(cd "$changelog_test" && cmake -P "$OLDPWD/packaging/debian/changelog_test.cmake")
rm -rf "$changelog_test"

scratch=$(mktemp -d)
installed=
cleanup() {
    rm -rf "$scratch"
    if [ -n "$installed" ]; then apt-get remove -y -qq tagfind >/dev/null || true; fi
}
trap cleanup EXIT

echo "--- cmake --install --strip"
cmake --install "$build" --prefix "$scratch/install" --strip
linux_files=$(manifest linux)
check_files "cmake --install" "$scratch/install" "$linux_files"
check_stripped "$scratch/install/bin/tagfind"
cmp "$scratch/install/share/doc/tagfind/copyright" LICENSE || fail "the installed copyright is not LICENSE"

(cd "$build" && rm -f tagfind*.deb tagfind*.tar.gz && cpack >/dev/null)
tarball=$(ls "$build"/tagfind-*.tar.gz)
echo "--- $tarball"
tar -tzvf "$tarball"
mkdir "$scratch/tarball"
tar -xzf "$tarball" -C "$scratch/tarball"
check_files "$tarball" "$scratch/tarball" "$(sed "s|^|$(basename "$tarball" .tar.gz)/|" <<<"$linux_files")"

deb=$(ls "$build"/tagfind_*.deb)
echo "--- $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
dpkg-deb -x "$deb" "$scratch/deb"
check_files "$deb" "$scratch/deb/usr" "$linux_files
$(manifest deb)"
changelog_version=$(dpkg-parsechangelog -l "$build/packaging/changelog" -S Version)
deb_version=$(dpkg-deb --field "$deb" Version)
[ "$changelog_version" = "$deb_version" ] ||
    fail "NEWS begins with the entry for $changelog_version, the package is $deb_version:" \
        "add an entry for $deb_version at the top of NEWS"

echo "--- lintian"
lintian --fail-on error --display-info "$deb"
checks_done "the install tree and both packages hold the manifest's files"

echo "--- apt-get install ./$(basename "$deb")"
installed=yes
apt-get install -y -qq --no-install-recommends "$PWD/$deb" >/dev/null
test "$(command -v tagfind)" = /usr/bin/tagfind
check_example "the installed tagfind" "$PWD" tagfind
status=0
tagfind >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "the installed tagfind's usage status was $status"
[ "$(man -w tagfind)" = /usr/share/man/man1/tagfind.1.gz ] || fail "man finds $(man -w tagfind), not the installed page"
# The man page's piped example is what its command prints with the installed tool.
unroff() { sed -e 's/\\(aq/'"'"'/g' -e 's/\\e/\\/g' -e 's/\\-/-/g'; }
example_command=$(sed -n 's/^\$ \(printf .*\)$/\1/p' doc/tagfind.1 | unroff)
example_output=$(sed -n '/^\$ printf /,/^\.EE$/p' doc/tagfind.1 | sed '1d;$d' | unroff)
actual=$(bash -c "$example_command")
[ "$actual" = "$example_output" ] || fail "the man page's example \`$example_command\` prints instead:
$actual"
# bash-completion finds the completion by the command's name, and it offers the right words.
bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion &&
    _completion_loader tagfind; complete -p tagfind' | grep -q -- '-F _tagfind tagfind$' ||
    fail "bash-completion does not find the completion by the command's name"
bash tests/completion_test.sh /usr/share/bash-completion/completions/tagfind || fail "the installed completion"

apt-get remove -y -qq tagfind >/dev/null
installed=
hash -r # bash remembers where it found tagfind
if command -v tagfind >/dev/null; then
    fail "tagfind is still on PATH after apt-get remove"
fi
checks_done "package: installs, runs from PATH, answers the example, its man page and completion found, and goes"
