#!/usr/bin/env bash
# Times the scanner board's deskew of a 2480 x 3508 text page turned by 3 degrees (measure
# and bicubic turn) beside `convert -deskew 40%`, and prints the ratio (ours / theirs).
# Fails when the ratio is above 0.5. ImageMagick's time leaves out reading the input.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v convert >/dev/null || { echo "deskew_compare: needs ImageMagick (convert)"; exit 1; }

bench_build deskew_bench

args=(-size 2480x3508 xc:white -font DejaVu-Sans -pointsize 40 -fill black)
for i in $(seq 0 70); do
  args+=(-annotate "+200+$((250 + i * 44))" "Line $i: the quick brown fox jumps over the lazy dog, again and again.")
done
convert "${args[@]}" -background white -rotate 3 -crop 2480x3508+0+0 +repage "$work/page.ppm"
convert "$work/page.ppm" "$work/page.mpc"
convert "$work/page.ppm" "BMP3:$work/page.bmp"

base=$(best_ms convert "$work/page.mpc" null:)
theirs=$(( $(best_ms convert "$work/page.mpc" -deskew 40% null:) - base ))

BLC_DESKEW_BENCH_INPUT="$work/page.bmp" "$build/bench/deskew_bench" --benchmark_format=csv \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null >"$work/ours.csv"
ours=$(awk -F, '$1 == "\"BM_DeskewPage/real_time_median\"" { printf "%.0f", $3 }' "$work/ours.csv")

ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }')
printf '%-14s %10s %12s %8s\n' case "ours ms" "magick ms" ratio
printf '%-14s %10s %12s %8s\n' "deskew A4" "$ours" "$theirs" "$ratio"
awk -v a="$ours" -v b="$theirs" 'BEGIN { exit !(b > 0 && a > 0.5 * b) }' && {
  echo "deskew_compare: above half of ImageMagick's time"; exit 2; }
exit 0
