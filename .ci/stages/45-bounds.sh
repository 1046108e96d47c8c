#!/usr/bin/env bash
# Resource bounds of the release build, in bench/resource_bounds' quick mode:
# flat peak memory over growing input, and a map read no further than its walls.
set -euo pipefail
need_packages cmake make g++ python3 time

cmake -S . -B build-bounds -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-bounds -j "$JOBS" --target tagfind
bench/resource_bounds --quick --tool build-bounds/tagfind
