#!/usr/bin/env bash
# Sets up, builds and runs every test: a plain build and an ASan+UBSan build, warnings
# as errors in both.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs="$(nproc)"
build_stepbeat "$STEPBEAT_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTEPBEAT_WERROR=ON
(cd "$STEPBEAT_ROOT/build" && ctest --output-on-failure -j "$jobs")

build_stepbeat "$STEPBEAT_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSTEPBEAT_WERROR=ON -DSTEPBEAT_SANITIZE=ON \
  -DSTEPBEAT_BENCH=OFF
(cd "$STEPBEAT_ROOT/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")

# Fuzzing: everything that reads outside input, each target for 30 s over its seed corpus
# (clang with AddressSanitizer and UndefinedBehaviorSanitizer; libFuzzer).
CC=clang CXX=clang++ build_stepbeat "$STEPBEAT_ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTEPBEAT_FUZZ=ON \
  -DSTEPBEAT_WERROR=ON -DSTEPBEAT_TESTS=OFF -DSTEPBEAT_BENCH=OFF
bash "$STEPBEAT_ROOT/tests/fuzz/run.sh" "$STEPBEAT_ROOT/build-fuzz" "${STEPBEAT_FUZZ_SECONDS:-30}"
