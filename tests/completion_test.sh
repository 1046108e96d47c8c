#!/usr/bin/env bash
# Sources the bash completion given as $1 in a bare bash (no bash-completion
# package) and checks the words it offers at each position of the command line.
set -uo pipefail
completion=$1

# shellcheck source=/dev/null
source "$completion" || exit 1

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch a.map B.MAP 'my level.map' notes.txt e1m1.Map
mkdir sub 'two words' maps.map
# The function that `complete` registered for tagfind, whatever its name.
registration=$(complete -p tagfind) || {
    echo "FAIL: the completion registers nothing for tagfind"
    exit 1
}
function=${registration##*-F }
function=${function%% *}

failures=0
# expect EXPECTED WORD...: completing the last WORD of `tagfind WORD...` offers
# EXPECTED, the words one per line in C order.
expect() {
    local expected=$1
    shift
    COMP_WORDS=(tagfind "$@")
    COMP_CWORD=$#
    COMP_LINE="tagfind $*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" tagfind "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local offered
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort)
    if [ "$offered" != "$expected" ]; then
        echo "FAIL: tagfind $*<TAB>"
        echo "  offered:  $(tr '\n' '|' <<<"$offered")"
        echo "  expected: $(tr '\n' '|' <<<"$expected")"
        failures=$((failures + 1))
    fi
}

# The map: map files in any case and folders (a folder named like a map once), not other files.
expect $'B.MAP\na.map\ne1m1.Map\nmaps.map\nmy level.map\nsub\ntwo words' ''
expect 'a.map' 'a'
expect 'sub' 's'
expect 'maps.map' 'maps'
# Typed with a backslash or an opening quote, as the shell reads it.
expect 'my level.map' 'my\ l'
expect 'two words' '"two'
expect 'my level.map' "'my"
# When neither matches, any file: a map may have any name.
expect 'notes.txt' 'n'
expect '' 'nothing-here'
# The first option word, after the map whatever it looks like.
expect $'-hitag\n-lotag' a.map ''
expect '-lotag' a.map '-l'
expect '-hitag' -lotag '-h'
# The second: -lotag takes any word (-hitag the natural one), -hitag only -lotag.
expect '-hitag' a.map -lotag ''
expect '-hitag' a.map -LoTaG ''
expect '-lotag' a.map -HITAG ''
expect '' a.map -hitag '-h'
expect '' a.map level ''
# Three words after the map are a usage error: nothing to offer.
expect '' a.map -lotag -hitag ''

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
