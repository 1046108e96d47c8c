#!/usr/bin/env bash
# Resource bounds of the release build, in bench/resource_bounds' quick mode:
# flat peak memory over growing input, and a map read no further than its walls.
set -euo pipefail
source .ci/lib/builds.sh
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages default) python3 time

ci_build default
bench/resource_bounds --quick --tool "$(ci_build_dir default)/tagfind"
