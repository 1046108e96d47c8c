#!/usr/bin/env bash
# Every build that the stages after this one and the release use, configured
# and built once, side by side (.ci/lib/builds.sh says how each is made).
# A stage run alone builds what it needs itself.
set -euo pipefail
source .ci/lib/builds.sh

builds=(default clang sanitizer fuzz windows s390x aarch64 web)
# shellcheck disable=SC2046 # one package a word
need_packages $(ci_build_packages "${builds[@]}")
ci_build "${builds[@]}"
