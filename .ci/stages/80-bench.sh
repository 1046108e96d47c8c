#!/usr/bin/env bash
# Performance, reported and not enforced: the micro-benchmarks run briefly,
# then bench/run in its quick mode on the release build. The ratios it prints
# never fail the run; a benchmark or the script breaking does.
set -euo pipefail
source .ci/lib/builds.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages default) valgrind time hyperfine python3

ci_build default
build=$(ci_build_dir default)
"$build/bench/tagfind_micro_benchmarks" --benchmark_min_time=0.05
bench/run --quick --build "$build"
