#!/usr/bin/env bash
# The README's test command, with warnings as errors, on both compilers.
set -euo pipefail
need_packages cmake make g++ "clang-$CLANG_VERSION" "libclang-rt-$CLANG_VERSION-dev" googletest libgtest-dev

cmake -S . -B build -DTAGFIND_WERROR=ON
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS"

CXX="clang++-$CLANG_VERSION" cmake -S . -B build-clang -DTAGFIND_WERROR=ON
cmake --build build-clang -j "$JOBS"
ctest --test-dir build-clang --output-on-failure -j "$JOBS"
