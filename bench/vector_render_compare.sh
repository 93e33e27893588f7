#!/usr/bin/env bash
# The vector layer's drawing of 1000 objects onto a 1920 x 1080 picture beside ImageMagick
# drawing the same shapes (passed inline: the usual policy refuses `-draw @file`), each side
# a whole process that reads the same PPM and writes a PPM (ours: vector_render_bench
# --file): the repaint at 100 % beside an aliased drawing, the repaint at 200 % beside the
# same shapes scaled by 2 (affine), the smoothed burn beside an antialiased drawing.
# Targets: repaint at most half of ImageMagick's time, burn not slower.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build vector_render_bench
export QT_QPA_PLATFORM=offscreen
BLC_VECTOR_MVG="$work/shapes.mvg" "$build/bench/vector_render_bench" --benchmark_filter=none >/dev/null 2>&1 || true
[ -s "$work/shapes.mvg" ] || { echo "vector_render_compare: no shapes written" >&2; exit 3; }
convert "$work/shapes.mvg.png" -depth 8 "$work/in.ppm"
shapes=$(cat "$work/shapes.mvg")
ours=("$build/bench/vector_render_bench" --file)
pair_header
pair "vector repaint 100% 1000 obj" --peer ImageMagick --target wall:0.5 \
  -- convert "$work/in.ppm" +antialias -draw "$shapes" "$work/im.ppm" -- "${ours[@]}" repaint100 "$work/in.ppm" "$work/ours.ppm"
pair "vector repaint 200% 1000 obj" --peer ImageMagick --target wall:0.5 \
  -- convert "$work/in.ppm" +antialias -draw "affine 2,0,0,2,0,0 $shapes" "$work/im.ppm" \
  -- "${ours[@]}" repaint200 "$work/in.ppm" "$work/ours.ppm"
pair "vector burn smooth 1000 obj" --peer ImageMagick --target wall:1.0 \
  -- convert "$work/in.ppm" -draw "$shapes" "$work/im.ppm" -- "${ours[@]}" burn "$work/in.ppm" "$work/ours.ppm"
# ImageMagick must have drawn: its picture differs from the input.
ae=$(compare -metric AE "$work/in.ppm" "$work/im.ppm" null: 2>&1 || true)
[ "${ae%%.*}" -gt 10000 ] 2>/dev/null || { echo "vector_render_compare: ImageMagick drew nothing ($ae pixels changed)" >&2; exit 3; }
