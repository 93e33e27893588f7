#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them (optionally only those matching $1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBLC_BUILD_BENCH=ON -DBLC_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j"$(nproc)"
for b in "$root"/build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in *"${1:-}"*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  "$b"
done
