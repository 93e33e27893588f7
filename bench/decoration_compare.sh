#!/usr/bin/env bash
# The decoration engine's shadow 3/3, frame 3 and watermark on a 3840 x 2160 picture beside
# ImageMagick doing the same shadow, border and composite: each side a whole process that
# reads the same PPM and the same PNG watermark and writes a PPM (ours: decoration_bench
# --file). Target: not slower than ImageMagick.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build decoration_bench
convert -size 3840x2160 gradient:red-blue -swirl 90 -depth 8 "$work/in.ppm"
convert -size 400x200 gradient:'#00c000ff'-'#00c00000' "$work/mark.png"
pair_header
BLC_DECORATION_BENCH_MARK="$work/mark.png" pair "shadow, frame, watermark 4K" --peer ImageMagick --target wall:1.0 \
  -- convert "$work/in.ppm" -bordercolor red -border 3 \
     \( +clone -background black -shadow 80x3+3+3 \) +swap -background white -layers merge +repage \
     "$work/mark.png" -gravity southeast -geometry +35+35 -composite "$work/im.ppm" \
  -- "$build/bench/decoration_bench" --file shadow-frame-mark "$work/in.ppm" "$work/ours.ppm"
