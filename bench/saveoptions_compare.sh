#!/usr/bin/env bash
# Times one trial save of the save-options dialog (encode into memory and read back) of a
# 1920 x 1080 screenshot beside ImageMagick doing the same encode and decode:
# JPEG quality 75, PNG level 9, TIFF LZW, GIF 256 colours. Process start included on both
# sides. Prints best-of milliseconds and the ratio ours / theirs (target: at most 0.5).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_build saveoptions_bench
bench=$build/bench/saveoptions_bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-input "$tmp/shot.ppm"

theirs() { # format, ImageMagick output options: encode to a file, then decode it
  convert "$tmp/shot.ppm" "${@:2}" "$tmp/t.$1" && convert "$tmp/t.$1" ppm:/dev/null
}
printf '%-10s %10s %10s %8s\n' case "theirs ms" "ours ms" ratio
for spec in "jpeg jpg -quality 75" "png png -quality 95" "tiff tif -compress LZW" "gif gif -colors 256"; do
  set -- $spec
  t=$(best_ms theirs "$2" "${@:3}")
  o=$(best_ms "$bench" --trial "$1" "$tmp/shot.ppm")
  printf '%-10s %10d %10d %8s\n' "$1" "$t" "$o" "$(awk -v a="$o" -v b="$t" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
done
