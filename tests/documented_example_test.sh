#!/usr/bin/env bash
# The example dialogue that README and the man page print is the one in
# examples/example.expected, byte for byte, which the tests check the tool
# against: the documents cannot drift from what the tool prints.
#
#   documented_example_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
expected=examples/example.expected
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# README: the fenced block after the one that holds the piped command (the
# first fence after the command closes its block, the next opens the output's).
awk '/printf .1.n5.n. \| \.\/build\/tagfind examples\/example -lotag -hitag/ { found = 1; next }
     found && /^```/ { if (++fences == 3) exit; next }
     fences == 2 { print }' README.md >"$scratch/readme"
# The man page: the lines between the piped command and the end of its example, unescaped.
sed -n '/^\$ printf .*tagfind examples\/example/,/^\.EE$/p' doc/tagfind.1 | sed '1d;$d' |
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g' -e "s/\\\\(aq/'/g" >"$scratch/man"

for document in readme man; do
    if [ ! -s "$scratch/$document" ]; then
        echo "FAILED: no example dialogue found in the $document" >&2
        failures=$((failures + 1))
    elif ! cmp -s "$scratch/$document" "$expected"; then
        echo "FAILED: the $document's example is not $expected:" >&2
        diff "$expected" "$scratch/$document" >&2 || true
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
