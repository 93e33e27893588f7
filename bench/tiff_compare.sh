#!/usr/bin/env bash
# Times our TIFF codec beside libtiff's tiffcp on the same files (a 300 dpi A4 fax page and
# a 2560 x 1440 screenshot): each side reads one file and writes it recoded, process start
# included for both, run in turn BLC_BENCH_RUNS times (default 15). Prints the median
# milliseconds of each and the ratio ours / tiffcp.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_build tiff_bench
bench=$build/bench/tiff_bench
command -v tiffcp >/dev/null || { echo "tiff_compare: tiffcp is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-inputs "$tmp"
tiffcp -c g4 "$tmp/page.tif" "$tmp/page-g4.tif"
tiffcp -c lzw "$tmp/shot.tif" "$tmp/shot-lzw.tif"

turns_header tiffcp
compare() { # name, tiffcp compression, our compression code, input
  turns_row "$1" tiffcp -c "$2" "$4" "$tmp/theirs.tif" -- "$bench" --recode "$4" "$tmp/ours.tif" "$3"
}
compare "G4 encode (page)" g4 4 "$tmp/page.tif"
compare "G4 decode (page)" none 0 "$tmp/page-g4.tif"
compare "LZW encode (shot)" lzw 5 "$tmp/shot.tif"
compare "LZW decode (shot)" none 0 "$tmp/shot-lzw.tif"
