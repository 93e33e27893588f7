#!/usr/bin/env bash
# Times our JPEG codec beside cjpeg and djpeg on a 1920 x 1080 and a 2560 x 1440 screenshot
# and a 3840 x 2160 photo: encode at quality 80 with optimal Huffman tables (both write the
# same stream), decode at full size and (the 2560 x 1440 one) at 1/2, 1/4, 1/8; process
# start included for both (djpeg also writes its PPM, to /dev/null). Theirs and ours run in
# turn, BLC_BENCH_RUNS times (default 15); prints the median milliseconds of each, the
# ratio ours / theirs, and the "net" ratio with each program's run on an 8 x 8 picture (its
# start) taken off. Ours is jpeg_file, which loads only the codec.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_build jpeg_bench jpeg_file
bench=$build/bench/jpeg_bench
file=$build/bench/jpeg_file
command -v cjpeg >/dev/null || { echo "jpeg_compare: cjpeg is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-inputs "$tmp"

# An 8 x 8 picture: its runs are the programs' start and end, which the "net" column takes
# off both sides (ours is a C++ program, theirs C), leaving the codecs' own work.
{ printf 'P6\n8 8\n255\n'; head -c 192 /dev/zero; } >"$tmp/tiny.ppm"
"$file" --encode "$tmp/tiny.ppm" "$tmp/tiny.jpg"

{
  turns_row "start (encode 8x8)" cjpeg -quality 80 -optimize -outfile "$tmp/theirs.jpg" "$tmp/tiny.ppm" \
      -- "$file" --encode "$tmp/tiny.ppm" "$tmp/ours.jpg"
  turns_row "start (decode 8x8)" djpeg -outfile /dev/null "$tmp/tiny.jpg" -- "$file" --decode "$tmp/tiny.jpg" 1
  for n in shot1080 shot photo; do
    turns_row "encode q80 $n" cjpeg -quality 80 -optimize -outfile "$tmp/theirs.jpg" "$tmp/$n.ppm" \
        -- "$file" --encode "$tmp/$n.ppm" "$tmp/ours.jpg"
    turns_row "decode 1/1 $n" djpeg -outfile /dev/null "$tmp/$n.jpg" -- "$file" --decode "$tmp/$n.jpg" 1
  done
  for s in 2 4 8; do
    turns_row "decode 1/$s shot" djpeg -scale "1/$s" -outfile /dev/null "$tmp/shot.jpg" -- "$file" --decode "$tmp/shot.jpg" "$s"
  done
} >"$tmp/rows"
# The row's name is its first three words; then theirs, ours, ratio.
awk 'BEGIN { printf "%-24s %10s %10s %8s %8s\n", "case", "theirs ms", "ours ms", "ratio", "net" }
     { name = $1 " " $2 " " $3; t = $4; o = $5 }
     name ~ /^start \(encode/ { te = t; oe = o }
     name ~ /^start \(decode/ { td = t; od = o }
     name ~ /^start/ { printf "%-24s %10.1f %10.1f %8.2f %8s\n", name, t, o, (t > 0 ? o / t : 0), "-"; next }
     { ts = name ~ /^encode/ ? te : name ~ /^decode/ ? td : 0; os = name ~ /^encode/ ? oe : name ~ /^decode/ ? od : 0
       net = (t - ts > 0) ? sprintf("%8.2f", (o - os) / (t - ts)) : sprintf("%8s", "-")
       printf "%-24s %10.1f %10.1f %8.2f %s\n", name, t, o, (t > 0 ? o / t : 0), net }' "$tmp/rows"
