#!/usr/bin/env bash
# One trial save of the save-options dialog (encode and read back) of a 1920 x 1080
# screenshot beside ImageMagick encoding and decoding the same in one process: JPEG quality
# 75, TIFF LZW, GIF 256 colours. Ours: saveoptions_bench --trial (a whole process that reads
# the same PPM). The PNG trial has no row here: ImageMagick ignores the row-filter setting
# (PNG at our settings is compared beside vips in formats_compare.sh).
# Target: at most half of ImageMagick's time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
bench_build saveoptions_bench
bench=$build/bench/saveoptions_bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-input "$tmp/shot.ppm"
pair_header
row() { # our format, file name extension, ImageMagick's encode options
  local fmt=$1 ext=$2
  shift 2
  pair "save-options trial $fmt 1080" --peer ImageMagick --target wall:0.5 \
    -- convert "$tmp/shot.ppm" "$@" -write "$tmp/t.$ext" +delete "$tmp/t.$ext" null: \
    -- "$bench" --trial "$fmt" "$tmp/shot.ppm"
}
row jpeg jpg -quality 75
row tiff tif -compress LZW
row gif gif -colors 256
