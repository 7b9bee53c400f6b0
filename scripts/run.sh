#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
# Without a display the program runs under Xvfb.
set -euo pipefail
QNMS_BUILD_DIR="${QNMS_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-run}"
source "$(dirname "$0")/common.sh"
install_missing
build_all -DQNMS_BUILD_TESTS=OFF -DQNMS_BUILD_BENCH=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/quintara-nms" "$@"
fi
exec "$BUILD_DIR/quintara-nms" "$@"
