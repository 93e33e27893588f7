#!/usr/bin/env bash
# Our TIFF codec beside libtiff's tiffcp on the same files (a 300 dpi A4 fax page and a
# 2560 x 1440 screenshot): each side a whole process that reads one file and writes it
# recoded (ours: tiff_bench --recode). Target: not slower than tiffcp.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools tiffcp
bench_build tiff_bench
bench=$build/bench/tiff_bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-inputs "$tmp"
tiffcp -c g4 "$tmp/page.tif" "$tmp/page-g4.tif"
tiffcp -c lzw "$tmp/shot.tif" "$tmp/shot-lzw.tif"
pair_header
row() { # name, tiffcp compression, our compression code, input
  pair "TIFF $1" --peer tiffcp --target wall:1.0 -- tiffcp -c "$2" "$4" "$tmp/theirs.tif" \
    -- "$bench" --recode "$4" "$tmp/ours.tif" "$3"
}
row "G4 encode (page)" g4 4 "$tmp/page.tif"
row "G4 decode (page)" none 0 "$tmp/page-g4.tif"
row "LZW encode (shot)" lzw 5 "$tmp/shot.tif"
row "LZW decode (shot)" none 0 "$tmp/shot-lzw.tif"
