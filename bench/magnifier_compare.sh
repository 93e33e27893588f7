#!/usr/bin/env bash
# The magnifier's lens for one mouse move, beside ImageMagick scaling the same area of the
# same 3200 x 1080 desktop: -sample (pixel repetition) for the 900 x 900 lens at 4x, the
# triangle filter for the whole 1920 x 1080 monitor at 2x with smoothing. Each side a whole
# process that reads the desktop from a PPM and writes the lens as a PPM (ours:
# magnifier_bench --file). The lens's own budget (one frame at 60 Hz, 16 ms, in memory)
# is checked by magnifier_bench alone.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build magnifier_bench
convert -size 3200x1080 gradient:red-blue -attenuate 0.3 +noise Gaussian -depth 8 "$work/desk.ppm"
ours=("$build/bench/magnifier_bench" --file)
pair_header
# The areas the lenses magnify around (900, 500): 225 x 225, and 962 x 542 (with the
# one-pixel margin linear scaling reads) for the whole monitor.
pair "lens 900x900 at 4x" --peer ImageMagick -- convert "$work/desk.ppm" -crop 225x225+788+388 +repage -sample 900x900 "$work/im.ppm" \
  -- "${ours[@]}" lens900 "$work/desk.ppm" "$work/ours.ppm"
pair "lens 1920x1080 at 2x smooth" --peer ImageMagick -- convert "$work/desk.ppm" -crop 962x542+449+229 +repage -filter triangle \
  -resize 1924x1084 -crop 1920x1080+2+2 +repage "$work/im.ppm" -- "${ours[@]}" lens-whole "$work/desk.ppm" "$work/ours.ppm"
"$build/bench/magnifier_bench" --benchmark_format=csv --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null >"$work/ours.csv"
whole=$(gb_median "$work/ours.csv" BM_LensWholeMonitorAt2xSmooth/real_time real_time)
[ -n "$whole" ] || { echo "magnifier_compare: magnifier_bench did not run" >&2; exit 3; }
printf 'in memory: whole-monitor lens %.1f ms (budget 16 ms, one frame at 60 Hz): %s\n' "$whole" \
  "$(awk -v t="$whole" 'BEGIN { print (t <= 16 ? "met" : "missed") }')"
