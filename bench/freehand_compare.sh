#!/usr/bin/env bash
# Cutting a 5000-point winding path out of a 3840 x 2160 picture beside ImageMagick drawing
# the same polygon as a mask and compositing, each side a whole process that reads the same
# PPM and writes a PPM (ours: freehand_bench --file cut); target: at most half of
# ImageMagick's time. And, in the program's own process, the fixed-size and freehand
# overlays' drivers to their first finished paint (budget 150 ms, the rectangle overlay's).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
need_display
bench_build overlay_bench freehand_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/freehand_bench" --write-input "$work"
# The path as one drawing argument, as freehand_bench gives it to ImageMagick.
path=$(BLC_FREEHAND_BENCH_OUT="$work" "$build/bench/freehand_bench" --print-polygon)
pair_header
pair "freehand cut 5000 points 4K" --peer ImageMagick --target wall:0.5 \
  -- convert -size 3840x2160 xc:white "$work/src.ppm" \( -size 3840x2160 xc:black -draw "$path" \) -composite -depth 8 "$work/im.ppm" \
  -- "$build/bench/freehand_bench" --file cut "$work/src.ppm" "$work/ours.ppm"
"$build/bench/overlay_bench" --benchmark_filter='FixedOverlayFromDriver|FreehandOverlayFromDriver' \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/paint.csv"
for b in Fixed Freehand; do
  p=$(gb_median "$work/paint.csv" "BM_${b}OverlayFromDriver/iterations:20/manual_time" real_time)
  [ -n "$p" ] || { echo "freehand_compare: the overlay benchmark did not run" >&2; cat "$work/paint.csv"; exit 3; }
  printf 'in the program: %s overlay driver to first paint %.1f ms (budget 150 ms): %s\n' "$b" "$p" \
    "$(awk -v p="$p" 'BEGIN { print (p <= 150 ? "met" : "missed") }')"
done
