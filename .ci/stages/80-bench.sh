#!/usr/bin/env bash
# Performance, reported and not enforced: the micro-benchmarks built and run
# briefly, then bench/run in its quick mode. The ratios it prints never fail
# the run; a benchmark or the script breaking does.
set -euo pipefail
need_packages cmake make g++ libbenchmark-dev valgrind time hyperfine

cmake -S . -B build-bench -DTAGFIND_BENCHMARKS=ON -DTAGFIND_WERROR=ON -DBUILD_TESTING=OFF
cmake --build build-bench -j "$JOBS" --target tagfind_micro_benchmarks
build-bench/bench/tagfind_micro_benchmarks --benchmark_min_time=0.05

bench/run --quick
