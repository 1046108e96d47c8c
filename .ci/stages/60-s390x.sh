#!/usr/bin/env bash
# The whole test suite on a big-endian host: cross-compiled for s390x and run
# under qemu's user-mode emulator. The map file is little-endian, so this
# fails if any field is decoded in the host's byte order.
set -euo pipefail
need_packages cmake make g++-s390x-linux-gnu qemu-user googletest

export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS
cmake --preset s390x -DTAGFIND_WERROR=ON
cmake --build --preset s390x
# The programs under test really are big-endian ones.
for program in out/build/s390x/tagfind out/build/s390x/tests/tagfind_tests; do
    readelf -h "$program" | grep -q "big endian" || { echo "$program is not big-endian" >&2; exit 1; }
done
ctest --preset s390x
