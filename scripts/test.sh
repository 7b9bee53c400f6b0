#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test inside a
# private network namespace: nothing a test sends can leave this machine.
set -euo pipefail
source "$(dirname "$0")/common.sh"
install_missing
# Tests build without debug information and with light optimisation: the
# build is most of the run time on a small machine.
build_all -DQNMS_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1"

jobs="$(nproc)"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
exec_in_private_network bash -c '
  set -e
  ip link set lo up
  cd "$1"
  ctest --output-on-failure -j "$2" --timeout 300
' _ "$BUILD_DIR" "$jobs"
