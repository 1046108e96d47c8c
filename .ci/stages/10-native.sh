#!/usr/bin/env bash
# README's test command, with warnings as errors, with GCC (the build that
# the release packs) and with clang.
set -euo pipefail
source .ci/lib/builds.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages default clang)

ci_build default clang
for name in default clang; do
    echo "--- the $name build's tests"
    ctest --test-dir "$(ci_build_dir "$name")" --output-on-failure -j "$JOBS"
done
