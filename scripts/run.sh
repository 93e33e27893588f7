#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Arguments go to the program.
# Without a display it starts on the virtual test desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBLC_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)"
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=$(BLC_TEST_DISPLAY=:98 bash "$root/scripts/test-desktop.sh")
  echo "No display: running on the virtual desktop $DISPLAY"
fi
exec "$root/build/app/brisklane-capture" "$@"
