#!/usr/bin/env bash
# The scanner board's deskew of a 2480 x 3508 text page turned by 3 degrees (measure and
# bicubic turn) beside `convert -deskew 40%` cropped to the same size: each side a whole
# process that reads the same PPM and writes a PPM (ours: deskew_bench --file).
# Target: at most half of ImageMagick's time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build deskew_bench
args=(-size 2480x3508 xc:white -font DejaVu-Sans -pointsize 40 -fill black)
for i in $(seq 0 70); do
  args+=(-annotate "+200+$((250 + i * 44))" "Line $i: the quick brown fox jumps over the lazy dog, again and again.")
done
convert "${args[@]}" -background white -rotate 3 -crop 2480x3508+0+0 +repage -depth 8 "$work/page.ppm"
ours=("$build/bench/deskew_bench" --file deskew "$work/page.ppm" "$work/ours.ppm")
"${ours[@]}"
size=$(head -c 40 "$work/ours.ppm" | awk 'NR == 2 { print $1 "x" $2 }')
pair_header
pair "deskew A4 page" --peer ImageMagick --target wall:0.5 \
  -- convert "$work/page.ppm" -deskew 40% -gravity center -crop "$size+0+0" +repage "$work/im.ppm" -- "${ours[@]}"
