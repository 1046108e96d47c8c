#!/usr/bin/env bash
# Runs each fuzz target for a bounded time (FUZZ_SECONDS, 60 by default), the
# targets side by side, from the committed seeds. Fails on any crash, leak,
# timeout, out-of-memory or sanitizer report; the input that caused it is kept
# in findings/ of the fuzz build's folder and printed in hex, to become a
# regression case.
set -euo pipefail
source .ci/lib/builds.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages fuzz)

seconds=${FUZZ_SECONDS:-60}
ci_build fuzz
build=$(ci_build_dir fuzz)

findings=$PWD/$build/findings
rm -rf "$findings"
mkdir -p "$findings"
# The whole-run target writes its map file each run: keep that off the disk where a memory file system is there.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

pids=()
# Fuzzers left running by a stage that is stopped would go on for their minute.
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
for target in run value; do
    # New inputs go to a scratch corpus, never into the committed seeds.
    mkdir -p "$findings/$target-corpus"
    "$build/fuzz/fuzz_$target" "$findings/$target-corpus" "fuzz/corpus/$target" \
        -dict="fuzz/$target.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$target-" -print_final_stats=1 >"$findings/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in 0 1; do
    target=$([ "$i" = 0 ] && echo run || echo value)
    status=0
    wait "${pids[$i]}" || status=$?
    echo "--- fuzz_$target: exit status $status"
    grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' \
        "$findings/$target.log" || true
    if [ "$status" -ne 0 ] || grep -qE '^==[0-9]+== ?ERROR|runtime error:|^SUMMARY: |broken invariant' \
        "$findings/$target.log"; then
        failed=1
        tail -n 60 "$findings/$target.log"
        for artifact in "$findings/$target"-crash-* "$findings/$target"-leak-* "$findings/$target"-timeout-* \
            "$findings/$target"-oom-*; do
            if [ -f "$artifact" ]; then
                echo "--- $artifact"
                od -A d -t x1 "$artifact" | head -n 40
            fi
        done
    fi
done
pids=()
exit "$failed"
