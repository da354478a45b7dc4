#!/usr/bin/env bash
# stepbeat in the browser: builds the WebAssembly app into build-web/ (the page and
# everything it loads, beside index.html; and node/stepbeat.js, the headless run under
# node), then serves the page on localhost.
# usage: scripts/web.sh [build | serve | test | measure | bench] [PORT | SECONDS]
#                                             (no argument: build, then serve on 8000)
#   serve: scripts/web_serve.js: each file's brotli or gzip copy to a browser that takes
#         it, and a year's caching for the files named after their content.
#   test: builds, then runs the browser build's tests against the desktop binary: the
#         headless run under node, the laid-out page's fonts and compressed copies, and
#         the page in headless Chromium (tests/web/).
#   measure: builds, then takes the page's real-time figures (tests/web/measure.js: sizes,
#         start-up, onsets over SECONDS, default 30, at three tempos); on a quiet machine.
#   bench: builds, then bench/page_phone.js: the page as a phone meets it (bytes, first
#         frame and sounds on emulated 4G and 3G, Lighthouse's mobile scores).
# BUILD_WEB may name another output folder; STEPBEAT_JOBS the build's parallel jobs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

mode="${1:-all}"
port="${2:-8000}"
out="${BUILD_WEB:-$STEPBEAT_ROOT/build-web}"
# Debian 12's emscripten (3.1.6) compiles C++20 with its own libc++; its optimiser runs on
# node and finds its JavaScript modules only through NODE_PATH.
# The fonts are cut with fontTools and packed as WOFF2 with brotli, which also
# precompresses the page's files; terser minifies the page's own scripts.
WEB_PACKAGES=(emscripten nodejs python3-fonttools python3-brotli terser)
# The page's test drives Debian's Chromium with playwright-core from npm (no browser download).
WEB_TEST_PACKAGES=(chromium)
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
jobs="${STEPBEAT_JOBS:-$(nproc)}"

build_web() {
  install_missing "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"
  # The icons are painted natively, by the app's own painter; the sounds the page makes
  # itself, with the generator compiled for it.
  cmake -S "$STEPBEAT_ROOT" -B "$STEPBEAT_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build "$STEPBEAT_ROOT/build" -j "$jobs" --target stepbeat_icon_png
  # The build tree beside the page's folder, so that the folder holds the page alone.
  emcmake cmake -S "$STEPBEAT_ROOT/web" -B "$out-cmake" -DCMAKE_BUILD_TYPE=Release -DSTEPBEAT_WERROR=ON \
    -DSTEPBEAT_WEB_OUT="$out" -DSTEPBEAT_ICON_DIR="$STEPBEAT_ROOT/build/assets" \
    -DSTEPBEAT_GENERATED_DIR="$STEPBEAT_ROOT/build/generated" > /dev/null
  cmake --build "$out-cmake" -j "$jobs"
  echo "stepbeat: the page is $out/index.html; node $out/node/stepbeat.js --headless ... runs headless"
}

serve_web() {
  [ -f "$out/index.html" ] || { echo "stepbeat: no page in $out; run bash scripts/web.sh build" >&2; exit 2; }
  echo "stepbeat: serving $out on http://localhost:$port/ (Ctrl-C stops)"
  exec node "$STEPBEAT_ROOT/scripts/web_serve.js" "$out" "$port"
}

deps="$STEPBEAT_ROOT/.cache/web-tests"
test_deps() {
  install_missing "${WEB_TEST_PACKAGES[@]}"
  # Debian's nodejs comes without npm; a node from elsewhere may bring its own.
  command -v npm > /dev/null || install_missing npm
  mkdir -p "$deps"
  if ! cmp -s "$STEPBEAT_ROOT/tests/web/package.json" "$deps/package.json" || [ ! -d "$deps/node_modules/playwright-core" ]; then
    cp "$STEPBEAT_ROOT/tests/web/package.json" "$deps/package.json"
    (cd "$deps" && npm install --no-audit --no-fund --loglevel=error)
  fi
}

test_web() {
  build_web
  test_deps
  # The desktop's binary, and its sounds for the page's to be compared with.
  cmake --build "$STEPBEAT_ROOT/build" -j "$jobs" --target stepbeat stepbeat_sounds
  # Each test has a time limit, as ctest gives its own: a hung browser fails the run.
  timeout --kill-after=10 600 python3 "$STEPBEAT_ROOT/tests/web/node_trace_test.py" "$out/node/stepbeat.js" \
    "$STEPBEAT_ROOT/build/stepbeat" "$STEPBEAT_ROOT"
  # The laid-out page read with Debian's fontTools and brotli (the system's Python has them).
  local py=/usr/bin/python3
  [ -x "$py" ] || py=python3
  timeout --kill-after=10 300 "$py" "$STEPBEAT_ROOT/tests/web/staged_page_test.py" "$out" "$STEPBEAT_ROOT"
  timeout --kill-after=10 300 node "$STEPBEAT_ROOT/tests/web/worklet_sounds_test.js" "$out"
  NODE_PATH="$deps/node_modules" timeout --kill-after=10 900 node "$STEPBEAT_ROOT/tests/web/page_test.js" "$out" \
    "$STEPBEAT_ROOT/build/stepbeat" "$STEPBEAT_ROOT"
  NODE_PATH="$deps/node_modules" timeout --kill-after=10 600 node "$STEPBEAT_ROOT/tests/web/beat_test.js" "$out" \
    "$STEPBEAT_ROOT/build/stepbeat"
  NODE_PATH="$deps/node_modules" timeout --kill-after=10 600 node "$STEPBEAT_ROOT/tests/web/export_test.js" "$out" \
    "$STEPBEAT_ROOT/build/stepbeat"
  NODE_PATH="$deps/node_modules" timeout --kill-after=10 600 node "$STEPBEAT_ROOT/tests/web/own_sound_test.js" "$out"
  NODE_PATH="$deps/node_modules" timeout --kill-after=10 300 node "$STEPBEAT_ROOT/tests/web/saves_test.js" "$out"
  NODE_PATH="$deps/node_modules" timeout --kill-after=10 300 node "$STEPBEAT_ROOT/tests/web/update_test.js" "$out" \
    "$out-cmake/raw"
}

measure_web() {
  build_web
  test_deps
  NODE_PATH="$deps/node_modules" node "$STEPBEAT_ROOT/tests/web/measure.js" "$out" "$STEPBEAT_ROOT" "${2:-30}"
}

bench_web() {
  build_web
  test_deps
  NODE_PATH="$deps/node_modules" node "$STEPBEAT_ROOT/bench/page_phone.js" "$out" "$deps"
}

case "$mode" in
  build) build_web ;;
  serve) serve_web ;;
  test) test_web ;;
  measure) measure_web "$@" ;;
  bench) bench_web ;;
  all) build_web; serve_web ;;
  *) echo "usage: scripts/web.sh [build | serve | test | measure | bench] [PORT | SECONDS]" >&2; exit 2 ;;
esac
