#!/usr/bin/env bash
# The window overlay's start over 60 windows of another client (20 with 10 child windows
# each, held by `overlay_bench --hold-windows`): one window-tree snapshot as a whole process
# (window_tree: the tree's code without the toolkit, which the running program has loaded long
# before) beside `xwininfo -root -tree` reading the same tree; and, in
# the program's own process, the driver to the first finished paint against its 150 ms
# budget (the rectangle overlay's).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools xwininfo
need_display
bench_build overlay_bench window_tree
work=$(mktemp -d)
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
mkfifo "$work/in"
"$build/bench/overlay_bench" --hold-windows <"$work/in" >"$work/ready" &
holder=$!
exec 9>"$work/in"
for _ in $(seq 1 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
[ -s "$work/ready" ] || { echo "window_overlay_compare: the windows did not come up" >&2; exit 3; }
pair_header
pair "window tree snapshot, 260 windows" --peer xwininfo --target wall:1.0 -- xwininfo -root -tree \
  -- "$build/bench/window_tree"
exec 9>&-
wait "$holder" || true
holder=""
"$build/bench/overlay_bench" --benchmark_filter='WindowOverlayFromDriver' \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/times.csv"
paint=$(gb_median "$work/times.csv" BM_WindowOverlayFromDriver/iterations:10/manual_time real_time)
[ -n "$paint" ] || { echo "window_overlay_compare: the overlay benchmark did not run" >&2; cat "$work/times.csv"; exit 3; }
printf 'in the program: window overlay driver to first paint %.1f ms (budget 150 ms): %s\n' "$paint" \
  "$(awk -v p="$paint" 'BEGIN { print (p <= 150 ? "met" : "missed") }')"
