#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test inside a
# private network namespace: nothing a test sends can leave this machine.
#
# --sanitize: builds into build-sanitize/ with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the suite there. Undefined behaviour
# and memory faults stop the test program (the test fails); leaks are
# reported except those listed in scripts/lsan.supp (allocations the
# system libraries under Qt keep until exit).
set -euo pipefail
source "$(dirname "$0")/common.sh"
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi
install_missing
if [ "$sanitize" = 1 ]; then
  BUILD_DIR="${QNMS_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
  build_all -DQNMS_BUILD_TESTS=ON -DQNMS_BUILD_BENCH=OFF -DQNMS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1:detect_stack_use_after_return=0"
  export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  # Tests build without debug information and with light optimisation, and
  # without the benchmark programs, which no test runs: the build is most of
  # the run time on a small machine.
  build_all -DQNMS_BUILD_TESTS=ON -DQNMS_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1"
fi

jobs="$(nproc)"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
exec_in_private_network bash -c '
  set -e
  ip link set lo up
  cd "$1"
  ctest --output-on-failure -j "$2" --timeout 300
' _ "$BUILD_DIR" "$jobs"
