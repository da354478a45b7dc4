#!/usr/bin/env bash
# Sets up, builds and runs every test: a plain build and an ASan+UBSan build, warnings
# as errors in both.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs="$(nproc)"
build_stepbeat "$STEPBEAT_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTEPBEAT_WERROR=ON
(cd "$STEPBEAT_ROOT/build" && ctest --output-on-failure -j "$jobs")

# The browser build, where Emscripten is installed: its headless run under node gives the
# desktop binary's traces, messages and exit status byte for byte, and the page in headless
# Chromium plays, draws and traces as the desktop does (tests/web/).
if command -v em++ > /dev/null; then
  BUILD_WEB="$STEPBEAT_ROOT/build-web" bash "$STEPBEAT_ROOT/scripts/web.sh" test
else
  echo "web: em++ is not installed; the browser build's tests are skipped"
fi

# Installed into a prefix of its own, the app still finds its sounds and runs, and
# what a distribution takes passes the tools distributions check it with.
prefix="$(mktemp -d)"
cmake --install "$STEPBEAT_ROOT/build" --prefix "$prefix" > /dev/null
app_id="$(sed -n 's/^STEPBEAT_APP_ID:STRING=//p' "$STEPBEAT_ROOT/build/CMakeCache.txt")"
check="$STEPBEAT_ROOT/tests/e2e/packaging_check.py"
python3 "$check" desktop "$prefix/share/applications/$app_id.desktop"
python3 "$check" metainfo "$prefix/share/metainfo/$app_id.metainfo.xml"
python3 "$check" man "$prefix/share/man/man1/stepbeat.1" "$prefix/bin/stepbeat"
test -s "$prefix/share/icons/hicolor/256x256/apps/$app_id.png"
grep -q "Permission is hereby granted" "$prefix/share/doc/stepbeat/LICENSE"
grep -q "Bitstream" "$prefix/share/stepbeat/assets/fonts/LICENSE"
# The binary maps SDL and libsndfile only from its modules (lib/stepbeat/), when a window or
# a sound file needs them: --version, a headless run and a WAV export go without.
if ldd "$prefix/bin/stepbeat" | grep -E -q 'SDL|sndfile'; then
  echo "install: $prefix/bin/stepbeat links SDL or libsndfile itself" >&2
  exit 1
fi
"$prefix/bin/stepbeat" --version | grep -q '^stepbeat '
"$prefix/bin/stepbeat" --headless --frames 120 --data "$prefix/data"
printf '52 tap obj1\n54 tap obj23\n' > "$prefix/beat.txt"
"$prefix/bin/stepbeat" export "$prefix/beat.wav" --script "$prefix/beat.txt" --loops 1 --data "$prefix/data"
test -s "$prefix/beat.wav"
"$prefix/bin/stepbeat" export "$prefix/beat.flac" --script "$prefix/beat.txt" --loops 1 --data "$prefix/data"
test -s "$prefix/beat.flac"
SDL_AUDIODRIVER=dummy xvfb-run -a "$prefix/bin/stepbeat" --frames 60 --data "$prefix/data"
echo "install: the app runs in a window, headless and exports (WAV, FLAC) from $prefix; its desktop entry," \
  "AppStream entry and manual page pass"
rm -rf "$prefix"

build_stepbeat "$STEPBEAT_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DSTEPBEAT_WERROR=ON -DSTEPBEAT_SANITIZE=ON \
  -DSTEPBEAT_BENCH=OFF
(cd "$STEPBEAT_ROOT/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs")

# Fuzzing: everything that reads outside input, each target for 30 s over its seed corpus
# (clang with AddressSanitizer and UndefinedBehaviorSanitizer; libFuzzer).
CC=clang CXX=clang++ build_stepbeat "$STEPBEAT_ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTEPBEAT_FUZZ=ON \
  -DSTEPBEAT_WERROR=ON -DSTEPBEAT_TESTS=OFF -DSTEPBEAT_BENCH=OFF
# Each build synthesised its own sound bank; GCC and clang, optimised or not, must make the
# same bytes, or the app would sound different depending on who built it.
ls "$STEPBEAT_ROOT"/build/assets/sounds/*.wav > /dev/null
for other in build-asan build-fuzz; do
  diff -rq "$STEPBEAT_ROOT/build/assets/sounds" "$STEPBEAT_ROOT/$other/assets/sounds" ||
    { echo "sounds: the bank from $other differs from the plain build's"; exit 1; }
done
echo "sounds: the bank is the same from GCC and clang"
bash "$STEPBEAT_ROOT/tests/fuzz/run.sh" "$STEPBEAT_ROOT/build-fuzz" "${STEPBEAT_FUZZ_SECONDS:-30}"
