#!/usr/bin/env bash
# Installs what is missing, builds every test optimised with AddressSanitizer and
# UndefinedBehaviorSanitizer, starts the test desktop and runs the whole suite,
# then builds the fuzz targets with clang and runs each one briefly, and the worker tests
# under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BLC_TEST_BUILD:-$root/build-test}
bash "$root/scripts/install-deps.sh"

# Optimised as scripts/run.sh builds the program users run (a fault that only optimised code
# shows is seen here too), with line tables only (-g1): sanitizer traces keep file and line,
# and the two dozen statically linked test programs take a quarter less disk than with full
# debug info.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLC_SANITIZE=ON \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
      -DBLC_BUILD_TESTS=ON -DBLC_BUILD_BENCH=ON -DBLC_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# CI's disk is small: once everything has linked, the object files and the benchmark programs
# (built only to prove they still compile) are not needed by the run.
if [ -n "${BLC_CI_LEAN:-}" ]; then
  find "$build" -name '*.o' -delete
  find "$build/bench" -maxdepth 1 -type f -executable -name '*_bench*' -delete
fi

# What the desktop script starts for this run is stopped when the run ends (a desktop that
# was already there stays).
export BLC_DESKTOP_STARTED=$(mktemp)
stop_started() {
  local pid
  # The tray and the window manager before the server they talk to.
  for pid in $(tac "$BLC_DESKTOP_STARTED" 2>/dev/null); do
    kill "$pid" 2>/dev/null || true
  done
  rm -f "$BLC_DESKTOP_STARTED"
}
trap stop_started EXIT
export DISPLAY=$(bash "$root/scripts/test-desktop.sh")
# The desktop's own CUPS server with two PDF queues; the print tests read their jobs.
{ read -r CUPS_SERVER; read -r BLC_TEST_PRINT_OUT; } < <(BLC_TEST_DISPLAY=$DISPLAY bash "$root/scripts/test-printers.sh")
export CUPS_SERVER BLC_TEST_PRINT_OUT
export QT_ENABLE_HIGHDPI_SCALING=0
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=$root/tests/asan.supp}
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests get a home of their own so that settings, keyrings and autostart files stay apart.
export BLC_TEST_HOME=$(mktemp -d)
export XDG_RUNTIME_DIR=$BLC_TEST_HOME/run && mkdir -m 0700 -p "$XDG_RUNTIME_DIR"

ctest --test-dir "$build" --output-on-failure -j"${BLC_TEST_JOBS:-8}" "$@"

if [ $# -eq 0 ]; then
  bash "$root/scripts/fuzz.sh"
  # The worker tests once more under ThreadSanitizer, in a build folder of their own.
  bash "$root/scripts/tsan.sh"
fi
