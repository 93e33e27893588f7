#!/usr/bin/env bash
# Times our JPEG codec beside cjpeg and djpeg on a 1920 x 1080 and a 2560 x 1440 screenshot
# and a 3840 x 2160 photo: encode at quality 80 with optimal Huffman tables (both write the
# same stream), decode at full size and (the 2560 x 1440 one) at 1/2, 1/4, 1/8; process
# start included for both (djpeg also writes its PPM, to /dev/null). Theirs and ours run in
# turn, BLC_BENCH_RUNS times (default 15); prints the median milliseconds of each and the
# ratio ours / theirs.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_build jpeg_bench
bench=$build/bench/jpeg_bench
command -v cjpeg >/dev/null || { echo "jpeg_compare: cjpeg is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-inputs "$tmp"

turns_header
for n in shot1080 shot photo; do
  turns_row "encode q80 $n" cjpeg -quality 80 -optimize -outfile "$tmp/theirs.jpg" "$tmp/$n.ppm" \
      -- "$bench" --encode "$tmp/$n.ppm" "$tmp/ours.jpg"
  turns_row "decode 1/1 $n" djpeg -outfile /dev/null "$tmp/$n.jpg" -- "$bench" --decode "$tmp/$n.jpg" 1
done
for s in 2 4 8; do
  turns_row "decode 1/$s shot" djpeg -scale "1/$s" -outfile /dev/null "$tmp/shot.jpg" -- "$bench" --decode "$tmp/shot.jpg" "$s"
done
