#!/usr/bin/env bash
# Install and packages: the man page renders without warnings; the changelog
# is made from NEWS as it should be, with an entry for the project's version;
# `cmake --install --strip` puts exactly the tool's files in place, the binary
# stripped; both packages hold them; lintian takes the .deb without an error;
# two builds of the commit in different folders give the same .deb, byte for
# byte; and the .deb installs a tagfind that runs from PATH, answers the example
# dialogue with examples/example.expected and prints what its man page's
# example shows, with its man page and its completion found (it is removed
# again afterwards).
set -euo pipefail
shopt -s inherit_errexit # a failure inside $(...) fails the stage too
need_packages cmake make g++ googletest libgtest-dev dpkg-dev groff-base git lintian bash-completion man-db

warnings=$(groff -man -Tutf8 -ww doc/tagfind.1 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    exit 1
fi

echo "--- the changelog from NEWS"
changelog_test=$(mktemp -d)
(cd "$changelog_test" && cmake -P "$OLDPWD/packaging/debian/changelog_test.cmake")
rm -rf "$changelog_test"

# Every time stamp in the packages is the last commit's, so that they depend on
# the sources alone.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS
build=out/build/default
cmake --preset default -DTAGFIND_WERROR=ON
cmake --build --preset default

# The files that every install and package holds, below its prefix.
expected_files='bin/tagfind
share/bash-completion/completions/tagfind
share/doc/tagfind/changelog.gz
share/doc/tagfind/copyright
share/man/man1/tagfind.1.gz'
# same_files WHAT LIST: fails unless LIST (one path a line, any order) is expected_files.
same_files() {
    local sorted
    sorted=$(LC_ALL=C sort <<<"$2")
    if [ "$sorted" != "$expected_files" ]; then
        echo "$1 holds other files than expected:" >&2
        diff <(echo "$expected_files") <(echo "$sorted") >&2 || true
        exit 1
    fi
}

stage=$build/install-check
rm -rf "$stage"
cmake --install "$build" --prefix "$stage" --strip
same_files "cmake --install" "$(cd "$stage" && find . -type f | sed 's|^\./||')"
if readelf -S "$stage/bin/tagfind" | grep -q '\.symtab'; then
    echo "cmake --install --strip left the symbol table in bin/tagfind" >&2
    exit 1
fi
cmp "$stage/share/doc/tagfind/copyright" LICENSE

rm -f "$build"/tagfind*.deb "$build"/tagfind*.tar.gz
cpack --preset default

tarball=$(ls "$build"/tagfind-*.tar.gz)
echo "--- $tarball"
tar -tzvf "$tarball"
same_files "$tarball" "$(tar -tzf "$tarball" | grep -v '/$' | sed 's|^tagfind-[^/]*/||')"

deb=$(ls "$build"/tagfind_*.deb)
echo "--- $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
# The .deb alone also holds the overrides that tell lintian why the link is static.
same_files "$deb" "$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' |
    grep -vx 'share/lintian/overrides/tagfind')"
dpkg-deb --contents "$deb" | grep -q ' \./usr/share/lintian/overrides/tagfind$'
changelog_version=$(dpkg-parsechangelog -l "$build/packaging/changelog" -S Version)
deb_version=$(dpkg-deb --field "$deb" Version)
if [ "$changelog_version" != "$deb_version" ]; then
    echo "NEWS begins with the entry for $changelog_version, the package is $deb_version:" \
        "add an entry for $deb_version at the top of NEWS" >&2
    exit 1
fi

echo "--- lintian"
lintian --fail-on error --display-info "$deb"

scratch=$(mktemp -d)
installed=
cleanup() {
    rm -rf "$scratch"
    if [ -n "$installed" ]; then dpkg -r tagfind >/dev/null || true; fi
}
trap cleanup EXIT

echo "--- the same .deb from another folder"
# package_clone FOLDER: builds the .deb of HEAD in a clone at FOLDER and prints its path.
package_clone() {
    git clone -q --no-checkout . "$1"
    git -C "$1" checkout -q --detach "$(git rev-parse HEAD)"
    (
        cd "$1"
        cmake --preset default -DTAGFIND_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
        cmake --build --preset default >/dev/null
        cd "$build"
        cpack -G DEB >/dev/null
    )
    ls "$1/$build"/tagfind_*.deb
}
reference=$deb
if [ -n "$(git status --porcelain)" ]; then
    echo "this tree differs from its last commit: comparing two clones of that commit"
    reference=$(package_clone "$scratch/first")
fi
other=$(package_clone "$scratch/a/folder/of/another/length")
if ! cmp "$reference" "$other"; then
    echo "two builds of one commit gave different packages:" >&2
    diff <(dpkg-deb --contents "$reference") <(dpkg-deb --contents "$other") >&2 || true
    exit 1
fi
echo "$(basename "$deb"): the same bytes from $(dirname "$other")"

echo "--- dpkg -i"
installed=yes
dpkg -i "$deb"
test "$(command -v tagfind)" = /usr/bin/tagfind
# The example dialogue, byte for byte as the golden transcript holds it.
(cd examples && printf '1\n5\n' | tagfind example -lotag -hitag >"$scratch/answer")
cmp "$scratch/answer" examples/example.expected ||
    { echo "the installed tagfind answered:" >&2; cat "$scratch/answer" >&2; exit 1; }
status=0
tagfind >/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "the installed tagfind's usage status was $status" >&2; exit 1; }
test "$(man -w tagfind)" = /usr/share/man/man1/tagfind.1.gz
# The man page's piped example is what its command prints with the installed tool.
unroff() { sed -e 's/\\(aq/'"'"'/g' -e 's/\\e/\\/g' -e 's/\\-/-/g'; }
example_command=$(sed -n 's/^\$ \(printf .*\)$/\1/p' doc/tagfind.1 | unroff)
example_output=$(sed -n '/^\$ printf /,/^\.EE$/p' doc/tagfind.1 | sed '1d;$d' | unroff)
actual=$(bash -c "$example_command")
if [ "$actual" != "$example_output" ]; then
    echo "the man page's example \`$example_command\` prints instead:" >&2
    echo "$actual" >&2
    exit 1
fi
# bash-completion finds the completion by the command's name, and it offers the right words.
bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion &&
    _completion_loader tagfind; complete -p tagfind' | grep -q -- '-F _tagfind tagfind$'
bash tests/completion_test.sh /usr/share/bash-completion/completions/tagfind

dpkg -r tagfind
installed=
hash -r # bash remembers where it found tagfind
if command -v tagfind >/dev/null; then
    echo "tagfind is still on PATH after dpkg -r" >&2
    exit 1
fi
