#!/usr/bin/env bash
# The whole test suite on a big-endian host: cross-compiled for s390x and run
# under qemu's user-mode emulator. The map file is little-endian, so this
# fails if any field is decoded in the host's byte order.
set -euo pipefail
source .ci/lib/builds.sh
source .ci/lib/checks.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages s390x) binutils

ci_build s390x
build=$(ci_build_dir s390x)
# The programs under test really are big-endian ones.
for program in "$build/tagfind" "$build/tests/tagfind_tests"; do
    header=$(readelf -h "$program")
    grep -q "big endian" <<<"$header" || fail "$program is not big-endian"
done
checks_done "s390x: the programs under test are big-endian"
ctest --preset s390x -j "$JOBS"
