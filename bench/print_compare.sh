#!/usr/bin/env bash
# Printing beside ImageMagick, each side a whole process on the same files: the preview of
# a 3840 x 2160 picture (ours: print_bench --file preview, the print window's preview) beside
# `convert -filter Lanczos -resize` to the size the preview draws it at; and a 600-dpi job
# of a 1920 x 20000 capture into a PDF file (ours: print_bench --job) beside ImageMagick
# writing the same page crops, scaled with Lanczos to the pixel size our job embeds them at,
# into a 600-dpi PDF.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert pdfimages pdfinfo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build print_bench
export QT_QPA_PLATFORM=offscreen
"$build/bench/print_bench" --write-samples="$work"
size=$(cat "$work/preview_size.txt")
pair_header
pair "print preview 4K" --peer ImageMagick -- convert "$work/preview.ppm" -filter Lanczos -resize "${size}!" "$work/ref.ppm" \
  -- "$build/bench/print_bench" --file preview "$work/preview.ppm" "$work/ours.ppm"
job=("$build/bench/print_bench" --job "$work/ours.pdf" "$work/capture.ppm")
"${job[@]}"
# The width our job's pages embed the picture at (the widest image of the file).
width=$(pdfimages -list "$work/ours.pdf" | awk 'NR > 2 && $4 > w { w = $4 } END { print w }')
[ -n "$width" ] || { echo "print_compare: our PDF holds no picture" >&2; exit 3; }
# Debian's ImageMagick policy refuses its "PDF" coder; the same writer under "PDFA" is allowed.
pair "print job 1920x20000, 600 dpi PDF" --runs "${BLC_BENCH_RUNS:-5}" --peer ImageMagick \
  --note "ours $(pdfinfo "$work/ours.pdf" | awk '/^Pages:/ { print $2 }') pages at ${width} px" \
  -- convert "$work"/tile_*.ppm -filter Lanczos -resize "${width}x" -density 600 "PDFA:$work/ref.pdf" -- "${job[@]}"
