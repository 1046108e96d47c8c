#!/usr/bin/env bash
# Under an address-space limit the tool still answers as it should: with
# 200,000 arguments the usage line, and with a map name of 131,000 bytes
# "Cannot open that file", each with status 1 and nothing on standard error.
# Neither may cost memory that grows with the arguments: the limits leave
# room for the tool itself and for the arguments the system hands it, not
# for a copy of them.
#
#   memory_limit_test.sh TOOL [SKIP_REASON]
#
# A build whose tool cannot start under such limits at all (one run by an
# emulator, or with a sanitizer's reservations) passes a reason and is
# skipped (exit 77), as is one where even a plain run does not fit.
set -uo pipefail

tool=$1
if [ -n "${2:-}" ]; then
    echo "skipped: $2"
    exit 77
fi
usage='USAGE: tagfind.exe <FILENAME.MAP> (-lotag) (-hitag)'
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

command -v prlimit >/dev/null || { echo "skipped: no prlimit (util-linux) here"; exit 77; }

# expect LIMIT_KIB INPUT WANTED_OUTPUT WHAT ARGS...: runs the tool under the
# limit and fails unless it prints WANTED_OUTPUT alone, with status 1.
expect() {
    local limit=$1 input=$2 wanted=$3 what=$4 status
    shift 4
    # prlimit sets the limit in a process of its own size, then starts the tool with the arguments as they are.
    prlimit --as=$((limit * 1024)) "$tool" "$@" <<<"$input" >"$scratch/out" 2>"$scratch/err"
    status=$?
    if [ "$(cat "$scratch/out")" != "$wanted" ] || [ -s "$scratch/err" ] || [ "$status" -ne 1 ]; then
        echo "FAILED: $what, under $limit KiB: status $status, output \"$(head -c 200 "$scratch/out")\"," \
            "standard error \"$(head -c 300 "$scratch/err")\"" >&2
        failures=$((failures + 1))
    fi
}

# The tight limit must hold the tool's own plain run, or it says nothing of the arguments.
prlimit --as=$((1800 * 1024)) "$tool" </dev/null >"$scratch/out" 2>&1
if [ "$(cat "$scratch/out")" != "$usage" ]; then
    echo "skipped: the tool does not start under 1800 KiB here"
    exit 77
fi

many=()
for ((i = 0; i < 200000; i++)); do many+=(x); done
expect 6144 '' "$usage" "200,000 arguments" m -lotag "${many[@]}"

long=$(printf 'q%.0s' $(seq 131000))
expect 1800 1 "Cannot open that file" "a map name of 131,000 bytes" "$long" -lotag

exit $((failures > 0))
