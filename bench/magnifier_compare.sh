#!/usr/bin/env bash
# Times building the magnifier's lens for one mouse move beside ImageMagick scaling the same
# snapshot area: -sample (pixel repetition) for the 900 x 900 lens at 4x, the triangle
# filter's -resize for the whole 1920 x 1080 monitor at 2x with smoothing. ImageMagick's
# time leaves out reading its input (a plain read-and-discard run is subtracted). Prints
# the ratios (ours / theirs; below 1 means we are faster) and checks that the whole-monitor
# lens takes at most 16 ms (one frame at 60 Hz).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v convert >/dev/null || { echo "magnifier_compare: needs ImageMagick (convert)"; exit 1; }

bench_build magnifier_bench

convert -size 3200x1080 gradient:red-blue -attenuate 0.3 +noise Gaussian "$work/desk.ppm"
convert "$work/desk.ppm" "$work/desk.mpc"
base=$(best_ms convert "$work/desk.mpc" null:)
im() { echo $(( $(best_ms convert "$work/desk.mpc" "$@" null:) - base )); }
# The areas the lenses magnify: 225 x 225 round (900, 500); 962 x 542 (with the one-pixel
# margin linear scaling reads) for the whole monitor at 2x.
m900=$(im -crop 225x225+788+388 +repage -sample 900x900)
mwhole=$(im -crop 962x542+449+229 +repage -filter triangle -resize 200%)

"$build/bench/magnifier_bench" --benchmark_format=csv --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null >"$work/ours.csv"
get() { awk -F, -v n="\"BM_$1/real_time_median\"" '$1 == n { printf "%.1f", $3 }' "$work/ours.csv"; }
o900=$(get Lens900At4x)
owhole=$(get LensWholeMonitorAt2xSmooth)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }'; }
printf '%-30s %10s %12s %8s\n' lens "ours ms" "magick ms" ratio
printf '%-30s %10s %12s %8s\n' "900x900 at 4x" "$o900" "$m900" "$(ratio "$o900" "$m900")"
printf '%-30s %10s %12s %8s\n' "1920x1080 at 2x smooth" "$owhole" "$mwhole" "$(ratio "$owhole" "$mwhole")"
awk -v t="$owhole" 'BEGIN { exit !(t <= 16) }' || { echo "whole-monitor lens over 16 ms"; exit 1; }
