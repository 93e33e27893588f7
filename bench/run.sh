#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them.
#   bash bench/run.sh [filter]           every *_bench program (whose name holds filter)
#   bash bench/run.sh compare [filter]   every *_compare.sh script (whose name holds filter),
#                                        then one table of all their rows: measurement,
#                                        ours, peer, wall ratio, CPU ratio, target
# The peers come from scripts/install-deps.sh. A compare whose run failed is listed as an
# error and makes the exit status 1; a missed target is shown in the table, not an error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${BLC_BENCH_BUILD:-$root/build-bench}
if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBLC_BUILD_BENCH=ON -DBLC_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
fi
nice cmake --build "$build" -j"${BLC_BENCH_JOBS:-$(nproc)}" >/dev/null

if [ "${1:-}" != compare ]; then
  for b in "$build"/bench/*_bench; do
    [ -x "$b" ] || continue
    case "$(basename "$b")" in *"${1:-}"*) ;; *) continue ;; esac
    echo "== $(basename "$b")"
    "$b"
  done
  exit 0
fi

filter=${2:-}
logdir=${BLC_BENCH_LOGS:-$build/compare-logs}
mkdir -p "$logdir"
export BLC_BENCH_TABLE=$logdir/table.tsv BLC_BENCH_BUILD=$build
: >"$BLC_BENCH_TABLE"
# The compares that need X share one test desktop (its display from BLC_TEST_DISPLAY).
export DISPLAY=${DISPLAY:-$(bash "$root/scripts/test-desktop.sh")}
failed=()
for s in "$root"/bench/*_compare.sh; do
  name=$(basename "$s" .sh)
  case "$name" in *"$filter"*) ;; *) continue ;; esac
  echo "== $name (load $(cut -d' ' -f1-3 /proc/loadavg))"
  if ! bash "$s" 2>&1 | tee "$logdir/$name.log"; then
    failed+=("$name")
  fi
done

echo
echo "Compare table ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); medians of ${BLC_BENCH_RUNS:-11} alternated runs unless the row says; ratio = ours / peer)"
awk -F'\t' 'BEGIN { printf "%-34s %9s %9s %-12s %6s %6s  %-14s %s\n", "measurement", "ours ms", "peer ms", "peer", "wall", "cpu", "target", "note" }
  $10 == "ERROR" { printf "%-34s %9s %9s %-12s %6s %6s  %-14s %s\n", $1, "-", "-", $8, "-", "-", "ERROR", $11; next }
  { printf "%-34s %9s %9s %-12s %6s %6s  %-14s %s\n", $1, $2, $3, $8, $4, $7, ($9 == "" ? "" : $9 " " $10), $11 }' \
  "$BLC_BENCH_TABLE"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]} (logs in $logdir)"
  exit 1
fi
