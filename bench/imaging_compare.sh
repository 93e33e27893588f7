#!/usr/bin/env bash
# Times the imaging layer's hot paths beside vips and ImageMagick on one 3840 x 2160 input
# and prints the ratios (ours / theirs; below 1 means we are faster). The reference times
# leave out reading the input: each tool's plain read-and-discard run is subtracted.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v vips >/dev/null && command -v convert >/dev/null || {
  echo "imaging_compare: needs vips (libvips-tools) and ImageMagick (convert)"; exit 1; }

bench_build imaging_bench

convert -size 3840x2160 gradient:red-blue -swirl 120 -attenuate 0.3 +noise Gaussian "$work/in.ppm"
convert "$work/in.ppm" "$work/in.mpc"
vips copy "$work/in.ppm" "$work/in.v"


im_base=$(best_ms convert "$work/in.mpc" null:)
vips_base=$(best_ms vips copy "$work/in.v" "$work/out.v")
im() { echo $(( $(best_ms convert "$work/in.mpc" "$@" null:) - im_base )); }
vp() { echo $(( $(best_ms vips "$1" "$work/in.v" "$work/out.v" "${@:2}") - vips_base )); }

declare -A IM VIPS
IM[ResampleLanczos3Half]=$(im -filter Lanczos -resize 50%)
IM[ResampleLanczos3Double]=$(im -filter Lanczos -resize 200%)
IM[GaussianBlur/3]=$(im -blur 0x3)
IM[GaussianBlur/20]=$(im -blur 0x20)
IM[RotateAnyAngle/1]=$(im -background white -interpolate bilinear -rotate 30)
IM[RotateAnyAngle/2]=$(im -background white -interpolate catrom -rotate 30)
VIPS[ResampleLanczos3Half]=$(vp resize 0.5 --kernel lanczos3)
VIPS[ResampleLanczos3Double]=$(vp resize 2 --kernel lanczos3)
VIPS[GaussianBlur/3]=$(vp gaussblur 3)
VIPS[GaussianBlur/20]=$(vp gaussblur 20)
VIPS[RotateAnyAngle/1]=$(vp rotate 30 --interpolate bilinear)
VIPS[RotateAnyAngle/2]=$(vp rotate 30 --interpolate bicubic)

BLC_IMAGING_BENCH_INPUT="$work/in.ppm" "$build/bench/imaging_bench" \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/ours.csv"

printf '%-26s %10s %12s %10s %12s %10s\n' operation "ours ms" "magick ms" ratio "vips ms" ratio
slower=0
for op in ResampleLanczos3Half ResampleLanczos3Double GaussianBlur/3 GaussianBlur/20 \
          RotateAnyAngle/1 RotateAnyAngle/2; do
  ours=$(awk -F, -v n="\"BM_${op}/real_time_median\"" '$1 == n { printf "%.0f", $3 }' "$work/ours.csv")
  m=${IM[$op]}; v=${VIPS[$op]}
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }'; }
  printf '%-26s %10s %12s %10s %12s %10s\n' "$op" "$ours" "$m" "$(ratio "$ours" "$m")" "$v" "$(ratio "$ours" "$v")"
  if awk -v a="$ours" -v b="$m" 'BEGIN { exit !(b > 0 && a > b) }'; then slower=1; fi
done
[ "$slower" -eq 0 ] || { echo "imaging_compare: slower than ImageMagick on some operation"; exit 2; }
