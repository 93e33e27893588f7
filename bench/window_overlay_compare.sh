#!/usr/bin/env bash
# Times the window overlay's start over 60 windows of another client (20 with 10 child
# windows each): the window-tree snapshot with the grid and the objects beside
# `xwininfo -root -tree` reading the same tree, and the driver to the first finished
# paint. Targets: ratio at most 1 against xwininfo; at most 150 ms to the first paint.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
command -v xwininfo >/dev/null || { echo "window_overlay_compare: needs xwininfo"; exit 1; }
export DISPLAY=${DISPLAY:-$(bash "$root/scripts/test-desktop.sh")}
bench_build overlay_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/overlay_bench" --benchmark_filter='WindowTreeGridAndObjects|XwininfoRootTree|WindowOverlayFromDriver' \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/times.csv"
median() {
  awk -F, -v n="\"$1/" 'index($1, n) == 1 && $1 ~ /_median"$/ { print $3 }' "$work/times.csv"
}
ours=$(median BM_WindowTreeGridAndObjects)
xwin=$(median BM_XwininfoRootTree)
paint=$(median BM_WindowOverlayFromDriver)
for v in "$ours" "$xwin" "$paint"; do
  [ -n "$v" ] || { echo "window_overlay_compare: a benchmark did not run"; cat "$work/times.csv"; exit 1; }
done
ratio=$(awk -v a="$ours" -v b="$xwin" 'BEGIN { printf "%.2f", a / b }')
printf 'tree, grid and objects %8.2f ms\nxwininfo -root -tree   %8.2f ms\nratio                  %8s\n' "$ours" "$xwin" "$ratio"
printf 'driver to first paint  %8.2f ms\n' "$paint"
ok=1
awk -v r="$ratio" 'BEGIN { exit !(r <= 1) }' || { echo "target missed: slower than xwininfo"; ok=0; }
awk -v p="$paint" 'BEGIN { exit !(p <= 150) }' || { echo "target missed: first paint after 150 ms"; ok=0; }
[ "$ok" = 1 ] && echo "targets met"
[ "$ok" = 1 ]
