#!/usr/bin/env bash
# Times the editor's effect routines on a 3840 x 2160 picture beside the nearest
# ImageMagick operation and prints the ratios (ours / theirs). Fails when any is above 1.0.
# ImageMagick's time leaves out reading the input.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v convert >/dev/null || { echo "effects_compare: needs ImageMagick (convert)"; exit 1; }

bench_build effects_bench

convert -size 3840x2160 gradient:red-blue -swirl 90 -attenuate 0.3 +noise Gaussian "$work/in.ppm"
convert "$work/in.ppm" "$work/in.mpc"
convert "$work/in.ppm" "BMP3:$work/in.bmp"

base=$(best_ms convert "$work/in.mpc" null:)
im() { echo $(( $(best_ms convert "$work/in.mpc" "$@" null:) - base )); }

declare -A IM
IM[Blur100]=$(im -blur 0x20.6)
IM[Sharpen]=$(im -sharpen 0x2)
IM[OilOk]=$(im -resize 1200x1200 -paint 5 -resize '3840x2160!')
IM[SketchOk]=$(im -resize 1200x1200 -colorspace Gray -edge 1 -negate -gamma 0.05 -resize '3840x2160!')
IM[ColorAll]=$(im -brightness-contrast 10x20 -modulate 100,120,117 -gamma 1.2)
IM[Sepia]=$(im -sepia-tone 80%)
# Two masks (grey, negative, blurred at 1000 and 500 px, stretched back) screened over the picture.
IM[LightingOk]=$(im '(' +clone -resize 1000x1000 -colorspace Gray -negate -blur 0x5 -resize '3840x2160!' ')' \
  '(' -clone 0 -resize 500x500 -colorspace Gray -negate -blur 0x10 -resize '3840x2160!' ')' \
  '(' -clone 0 -clone 1 -compose Screen -composite ')' -delete 0,1 -compose Screen -composite)

BLC_EFFECTS_BENCH_INPUT="$work/in.bmp" "$build/bench/effects_bench" --benchmark_format=csv \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null >"$work/ours.csv"

printf '%-12s %10s %12s %8s\n' operation "ours ms" "magick ms" ratio
slower=0
for op in Blur100 Sharpen OilOk SketchOk ColorAll Sepia LightingOk; do
  ours=$(awk -F, -v k="\"BM_${op}/real_time_median\"" '$1 == k { printf "%.0f", $3 }' "$work/ours.csv")
  m=${IM[$op]}
  ratio=$(awk -v a="$ours" -v b="$m" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }')
  printf '%-12s %10s %12s %8s\n' "$op" "$ours" "$m" "$ratio"
  if awk -v a="$ours" -v b="$m" 'BEGIN { exit !(b > 0 && a > b) }'; then slower=1; fi
done
[ "$slower" -eq 0 ] || { echo "effects_compare: slower than ImageMagick on some operation"; exit 2; }
