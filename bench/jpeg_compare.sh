#!/usr/bin/env bash
# Our JPEG codec beside cjpeg and djpeg on a 1920 x 1080 and a 2560 x 1440 screenshot and a
# 3840 x 2160 photo: encode at quality 80 with optimal Huffman tables (both write the same
# stream), decode at full size and (the 2560 x 1440 one) at 1/2, 1/4, 1/8. Each side a whole
# process on the same file (ours: jpeg_file, which loads only the codec; djpeg writes its
# PPM to /dev/null, ours drops the picture). The rows on an 8 x 8 picture show each
# program's start. Target: at most 1.15 x their time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools cjpeg djpeg
bench_build jpeg_bench jpeg_file
bench=$build/bench/jpeg_bench
file=$build/bench/jpeg_file
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-inputs "$tmp"
{ printf 'P6\n8 8\n255\n'; head -c 192 /dev/zero; } >"$tmp/tiny.ppm"
"$file" --encode "$tmp/tiny.ppm" "$tmp/tiny.jpg"
pair_header
pair "JPEG start, encode 8x8" --peer cjpeg -- cjpeg -quality 80 -optimize -outfile "$tmp/theirs.jpg" "$tmp/tiny.ppm" \
  -- "$file" --encode "$tmp/tiny.ppm" "$tmp/ours.jpg"
pair "JPEG start, decode 8x8" --peer djpeg -- djpeg -outfile /dev/null "$tmp/tiny.jpg" -- "$file" --decode "$tmp/tiny.jpg" 1
for n in shot1080 shot photo; do
  pair "JPEG encode q80 $n" --peer cjpeg --target wall:1.15 \
    -- cjpeg -quality 80 -optimize -outfile "$tmp/theirs.jpg" "$tmp/$n.ppm" -- "$file" --encode "$tmp/$n.ppm" "$tmp/ours.jpg"
  pair "JPEG decode 1/1 $n" --peer djpeg --target wall:1.15 \
    -- djpeg -outfile /dev/null "$tmp/$n.jpg" -- "$file" --decode "$tmp/$n.jpg" 1
done
for s in 2 4 8; do
  pair "JPEG decode 1/$s shot" --peer djpeg --target wall:1.15 \
    -- djpeg -scale "1/$s" -outfile /dev/null "$tmp/shot.jpg" -- "$file" --decode "$tmp/shot.jpg" "$s"
done
