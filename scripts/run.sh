#!/usr/bin/env bash
# Sets up, builds and starts stepbeat in a window. Arguments go to the app.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_missing "${PACKAGES[@]}"
build_stepbeat "$STEPBEAT_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$STEPBEAT_ROOT/build/stepbeat" "$@"
