#!/usr/bin/env bash
# The imaging layer's hot paths (Lanczos 3 resampling, Gaussian blur, turning by 30 degrees)
# on one 3840 x 2160 picture beside ImageMagick and vips: each side a whole process that
# reads the same PPM and writes a PPM (ours: imaging_bench --file). Target: not slower
# than ImageMagick.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools vips convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build imaging_bench
ours=("$build/bench/imaging_bench" --file)
convert -size 3840x2160 gradient:red-blue -swirl 120 -attenuate 0.3 +noise Gaussian -depth 8 "$work/in.ppm"
in=$work/in.ppm
row() { # name, our op and argument, ImageMagick options, vips operation and options
  local name=$1 op=$2 arg=$3 im=$4 vp=$5
  # shellcheck disable=SC2086
  pair "$name" --peer ImageMagick --target wall:1.0 -- convert "$in" $im "$work/im.ppm" -- "${ours[@]}" "$op" "$in" "$work/ours.ppm" $arg
  # shellcheck disable=SC2086
  pair "$name" --peer vips -- vips ${vp%% *} "$in" "$work/vips.ppm" ${vp#* } -- "${ours[@]}" "$op" "$in" "$work/ours.ppm" $arg
}
pair_header
row "resize 1/2 Lanczos3 4K" resize-half "" "-filter Lanczos -resize 50%" "resize 0.5 --kernel lanczos3"
row "resize 2x Lanczos3 4K" resize-double "" "-filter Lanczos -resize 200%" "resize 2 --kernel lanczos3"
row "gaussian blur 3 4K" blur 3 "-blur 0x3" "gaussblur 3"
row "gaussian blur 20 4K" blur 20 "-blur 0x20" "gaussblur 20"
row "turn 30 bilinear 4K" rotate30 bilinear "-background white -interpolate bilinear -rotate 30" \
  "rotate 30 --interpolate bilinear --background 255"
row "turn 30 bicubic 4K" rotate30 bicubic "-background white -interpolate catrom -rotate 30" \
  "rotate 30 --interpolate bicubic --background 255"
