#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any finding aborts the program that meets it,
# the tool run by the end-to-end tests included, and so fails its test.
set -euo pipefail
need_packages cmake make "clang-$CLANG_VERSION" "libclang-rt-$CLANG_VERSION-dev" googletest libgtest-dev

CXX="clang++-$CLANG_VERSION" cmake -S . -B build-asan -DTAGFIND_SANITIZE=ON -DTAGFIND_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-asan -j "$JOBS"
ctest --test-dir build-asan --output-on-failure -j "$JOBS"
