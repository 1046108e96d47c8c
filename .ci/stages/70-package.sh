#!/usr/bin/env bash
# Install and packages: the man page renders without warnings, `cmake --install`
# puts the binary and the man page in place, both packages hold them, and the
# .deb installs a tagfind that runs from PATH (it is removed again afterwards).
set -euo pipefail
need_packages cmake make g++ googletest libgtest-dev dpkg-dev groff-base

warnings=$(groff -man -Tutf8 -ww doc/tagfind.1 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    exit 1
fi

export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS
build=out/build/default
cmake --preset default -DTAGFIND_WERROR=ON
cmake --build --preset default

stage=$build/install-check
rm -rf "$stage"
cmake --install "$build" --prefix "$stage"
test -x "$stage/bin/tagfind"
test -f "$stage/share/man/man1/tagfind.1"

rm -f "$build"/tagfind*.deb "$build"/tagfind*.tar.gz
cpack --preset default

tarball=$(ls "$build"/tagfind-*.tar.gz)
echo "--- $tarball"
tar -tzvf "$tarball"
tar -tzf "$tarball" | grep -qx 'tagfind-[^/]*/bin/tagfind'
tar -tzf "$tarball" | grep -qx 'tagfind-[^/]*/share/man/man1/tagfind.1'

deb=$(ls "$build"/tagfind_*.deb)
echo "--- $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb" | tee "$build/deb-contents.txt"
grep -q ' ./usr/bin/tagfind$' "$build/deb-contents.txt"
grep -q ' ./usr/share/man/man1/tagfind.1$' "$build/deb-contents.txt"

trap 'dpkg -r tagfind >/dev/null || true' EXIT
dpkg -i "$deb"
test "$(command -v tagfind)" = /usr/bin/tagfind
expected=$'\nEnter sector lotag to search for: '\
$'    SECTOR 1 contains 4 walls and has co-ords: -512, -4352\n'\
$'    SECTOR 2 contains 4 walls and has co-ords: 4096, -512\n'\
$'    SECTOR 3 contains 4 walls and has co-ords: -512, 4096\n'
# $(...) drops the last line end, so the expectation is compared without it too.
actual=$(cd examples && echo 1 | tagfind example -lotag)
[ "$actual" = "${expected%$'\n'}" ] || { echo "the installed tagfind answered: $actual" >&2; exit 1; }
status=0
tagfind >/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "the installed tagfind's usage status was $status" >&2; exit 1; }
dpkg -r tagfind
trap - EXIT
hash -r  # bash remembers where it found tagfind
if command -v tagfind >/dev/null; then
    echo "tagfind is still on PATH after dpkg -r" >&2
    exit 1
fi
