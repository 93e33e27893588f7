#!/usr/bin/env bash
# The editor's effect routines (their OK paths) on a 3840 x 2160 picture beside the nearest
# ImageMagick operation: each side a whole process that reads the same PPM and writes a PPM
# (ours: effects_bench --file). Target: not slower than ImageMagick.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build effects_bench
convert -size 3840x2160 gradient:red-blue -swirl 90 -attenuate 0.3 +noise Gaussian -depth 8 "$work/in.ppm"
in=$work/in.ppm
row() { # our operation, then ImageMagick's options
  local op=$1
  shift
  pair "effect $op 4K" --peer ImageMagick --target wall:1.0 -- convert "$in" "$@" "$work/im.ppm" \
    -- "$build/bench/effects_bench" --file "$op" "$in" "$work/ours.ppm"
}
pair_header
row Blur100 -blur 0x20.6
row Sharpen -sharpen 0x2
row OilOk -resize 1200x1200 -paint 5 -resize '3840x2160!'
row SketchOk -resize 1200x1200 -colorspace Gray -edge 1 -negate -gamma 0.05 -resize '3840x2160!'
row ColorAll -brightness-contrast 10x20 -modulate 100,120,117 -gamma 1.2
row Sepia -sepia-tone 80%
# Two masks (grey, negative, blurred at 1000 and 500 px, stretched back) screened over the picture.
row LightingOk '(' +clone -resize 1000x1000 -colorspace Gray -negate -blur 0x5 -resize '3840x2160!' ')' \
  '(' -clone 0 -resize 500x500 -colorspace Gray -negate -blur 0x10 -resize '3840x2160!' ')' \
  '(' -clone 0 -clone 1 -compose Screen -composite ')' -delete 0,1 -compose Screen -composite
