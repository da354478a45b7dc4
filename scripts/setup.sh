#!/usr/bin/env bash
# Installs the Debian packages that stepbeat needs and are missing, then configures
# and builds it. Sourced by run.sh and test.sh; BUILD_DIR and CMAKE_ARGS may be set.
set -euo pipefail

STEPBEAT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(cmake g++ make pkg-config python3 help2man
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsndfile1-dev libsimpleini-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev)
# What only the tests need: a virtual display, a way to click into it and to read a
# window's properties (xprop, in x11-utils) and the clipboard (xclip), clang's libFuzzer
# for the fuzz targets, the validators of the desktop entry and the AppStream entry, man and groff to render the
# manual page, a MIDI reader to check the MIDI export against, ffmpeg and an onset
# detector (aubio-tools) to check the audio export against, Emscripten for the browser
# build (terser minifies its scripts) and Chromium to run it.
TEST_PACKAGES=(xvfb xauth xdotool x11-utils xclip imagemagick clang libclang-rt-14-dev desktop-file-utils appstream
  appstream-util man-db groff-base python3-mido python3-xlib ffmpeg aubio-tools emscripten terser chromium)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "stepbeat: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

build_stepbeat() {
  local dir="$1"; shift
  cmake -S "$STEPBEAT_ROOT" -B "$dir" "$@"
  cmake --build "$dir" -j "$(nproc)"
}
