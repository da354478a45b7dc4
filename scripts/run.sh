#!/usr/bin/env bash
# Sets up, builds and starts stepbeat in a window. Arguments go to the app.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_missing "${PACKAGES[@]}"
# The app alone (and the sounds it plays): the tests are the test command's to build.
cmake -S "$STEPBEAT_ROOT" -B "$STEPBEAT_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$STEPBEAT_ROOT/build" -j "$(nproc)" --target stepbeat stepbeat_sounds
exec "$STEPBEAT_ROOT/build/stepbeat" "$@"
