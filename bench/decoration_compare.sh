#!/usr/bin/env bash
# Times the decoration engine's shadow 3/3, frame 3 and watermark on a 3840 x 2160 picture
# beside ImageMagick doing the same shadow, border and composite, and prints the ratio
# (ours / theirs); fails when ours is slower. The full set with torn and faded edges and a
# reflection OK on 2.9 Mpx are printed beside it. ImageMagick's time leaves out reading.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v convert >/dev/null || { echo "decoration_compare: needs ImageMagick (convert)"; exit 1; }

bench_build decoration_bench

convert -size 3840x2160 gradient:red-blue -swirl 90 "$work/in.ppm"
convert "$work/in.ppm" "$work/in.mpc"
convert "$work/in.ppm" "BMP3:$work/in.bmp"
convert -size 400x200 gradient:'#00c000ff'-'#00c00000' "$work/mark.png"

base=$(best_ms convert "$work/in.mpc" null:)
magick=$(( $(best_ms convert "$work/in.mpc" -bordercolor red -border 3 \
  \( +clone -background black -shadow 80x3+3+3 \) +swap -background white -layers merge +repage \
  "$work/mark.png" -gravity southeast -geometry +35+35 -composite null:) - base ))

BLC_DECORATION_BENCH_INPUT="$work/in.bmp" BLC_DECORATION_BENCH_MARK="$work/mark.png" \
  "$build/bench/decoration_bench" --benchmark_format=csv 2>/dev/null >"$work/ours.csv"

val() { awk -F, -v k="\"$1\"" '$1 == k { printf "%.0f", $3 }' "$work/ours.csv"; }
ours=$(val BM_ShadowFrameMark/real_time)
ratio=$(awk -v a="$ours" -v b="$magick" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }')
printf '%-18s %10s %12s %8s\n' operation "ours ms" "magick ms" ratio
printf '%-18s %10s %12s %8s\n' ShadowFrameMark "$ours" "$magick" "$ratio"
printf '%-18s %10s\n' FullSet "$(val BM_FullSet/real_time)"
printf '%-18s %10s\n' ReflectionOk2.9Mpx "$(val BM_ReflectionOk/iterations:1/real_time)"
awk -v a="$ours" -v b="$magick" 'BEGIN { exit !(b > 0 && a > b) }' &&
  { echo "decoration_compare: slower than ImageMagick"; exit 2; }
exit 0
