#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the sanitizer preset, with clang): any finding
# aborts the program that meets it, the tool run by the end-to-end tests
# included, and so fails its test.
set -euo pipefail
source .ci/lib/builds.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages sanitizer)

ci_build sanitizer
ctest --preset sanitizer -j "$JOBS"
