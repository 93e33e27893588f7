#!/usr/bin/env bash
# The fixed-size and freehand overlays: each driver to its first finished paint on the
# test desktop (target: at most 150 ms, the rectangle overlay's budget), and cutting a
# 5000-point winding path out of a 3840 x 2160 picture beside ImageMagick drawing the same
# polygon as a mask and compositing (target: ours / ImageMagick at most 0.5; the ratio to
# ImageMagick's drawing and compositing alone, less its start-up, read and write, is
# printed beside it).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[ -x /usr/bin/convert ] || { echo "freehand_compare: needs ImageMagick's convert"; exit 1; }
export DISPLAY=${DISPLAY:-$(bash "$root/scripts/test-desktop.sh")}
bench_build overlay_bench freehand_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/overlay_bench" --benchmark_filter='FixedOverlayFromDriver|FreehandOverlayFromDriver' \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/paint.csv"
BLC_FREEHAND_BENCH_OUT="$work" "$build/bench/freehand_bench" \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/cut.csv"
median() {
  awk -F, -v n="\"$2" 'index($1, n) == 1 && $1 ~ /_median"$/ { print $3 }' "$work/$1"
}
fixed=$(median paint.csv BM_FixedOverlayFromDriver)
free=$(median paint.csv BM_FreehandOverlayFromDriver)
ours=$(median cut.csv BM_OursPolygonCut)
im=$(median cut.csv BM_ImageMagickPolygonCut)
io=$(median cut.csv BM_ImageMagickReadWriteOnly)
for v in "$fixed" "$free" "$ours" "$im" "$io"; do
  [ -n "$v" ] || { echo "freehand_compare: a benchmark did not run"; cat "$work/paint.csv" "$work/cut.csv"; exit 1; }
done
ratio=$(awk -v a="$ours" -v b="$im" 'BEGIN { printf "%.3f", a / b }')
work_ratio=$(awk -v a="$ours" -v b="$im" -v c="$io" 'BEGIN { d = b - c; if (d <= 0) print "n/a"; else printf "%.3f", a / d }')
printf 'fixed-size overlay, driver to first paint %8.2f ms\n' "$fixed"
printf 'freehand overlay, driver to first paint   %8.2f ms\n' "$free"
printf 'polygon cut, ours                         %8.2f ms\n' "$ours"
printf 'polygon cut, ImageMagick                  %8.2f ms (start-up, read, write alone %.2f ms)\n' "$im" "$io"
printf 'ratio ours / ImageMagick                  %8s (to its drawing and compositing alone: %s)\n' "$ratio" "$work_ratio"
ok=1
for p in "$fixed" "$free"; do
  awk -v p="$p" 'BEGIN { exit !(p <= 150) }' || { echo "target missed: first paint after 150 ms"; ok=0; }
done
awk -v r="$ratio" 'BEGIN { exit !(r <= 0.5) }' || { echo "target missed: cut ratio above 0.5"; ok=0; }
[ "$ok" = 1 ] && echo "targets met"
[ "$ok" = 1 ]
