#!/usr/bin/env bash
# Times the rotate dialog's OK path (high-quality rotation and automatic crop) on a
# 3840 x 2160 picture and on a 1920 x 20000 scrolling capture, at 0.5 and 12.2 degrees,
# beside `convert -background white -rotate`, and prints the ratios (ours / theirs).
# Fails when any ratio is above 1.0. ImageMagick's time leaves out reading the input.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v convert >/dev/null || { echo "rotate_compare: needs ImageMagick (convert)"; exit 1; }

bench_build rotate_bench

# The stock policy stops ImageMagick at 16k pixels a side; a scrolling capture is taller.
cat >"$work/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="memory" value="2GiB"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH="$work"

convert -size 3840x2160 gradient:red-blue -swirl 90 -attenuate 0.3 +noise Gaussian "$work/4k.ppm"
convert -size 1920x20000 gradient:white-green -attenuate 0.3 +noise Gaussian "$work/tall.ppm"
for n in 4k tall; do convert "$work/$n.ppm" "$work/$n.mpc"; convert "$work/$n.ppm" "BMP3:$work/$n.bmp"; done

declare -A IM
for n in 4k tall; do
  base=$(best_ms convert "$work/$n.mpc" null:)
  for a in 0.5 12.2; do
    IM[$n/$a]=$(( $(best_ms convert "$work/$n.mpc" -background white -rotate "$a" null:) - base ))
  done
done

BLC_ROTATE_BENCH_INPUT_4K="$work/4k.bmp" BLC_ROTATE_BENCH_INPUT_TALL="$work/tall.bmp" \
  "$build/bench/rotate_bench" --benchmark_format=csv --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null >"$work/ours.csv"

printf '%-14s %10s %12s %8s\n' case "ours ms" "magick ms" ratio
slower=0
for n in 4k tall; do
  idx=0; [ "$n" = tall ] && idx=1
  for a in 0.5 12.2; do
    tenths=$(awk -v a="$a" 'BEGIN { printf "%d", a * 10 + 0.5 }')
    ours=$(awk -F, -v k="\"BM_RotateOkAutoCrop/$idx/$tenths/real_time_median\"" '$1 == k { printf "%.0f", $3 }' "$work/ours.csv")
    m=${IM[$n/$a]}
    ratio=$(awk -v a="$ours" -v b="$m" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }')
    printf '%-14s %10s %12s %8s\n' "$n $a" "$ours" "$m" "$ratio"
    if awk -v a="$ours" -v b="$m" 'BEGIN { exit !(b > 0 && a > b) }'; then slower=1; fi
  done
done
[ "$slower" -eq 0 ] || { echo "rotate_compare: slower than ImageMagick on some case"; exit 2; }
