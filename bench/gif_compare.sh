#!/usr/bin/env bash
# One 1920 x 1080, 256-colour GIF read to colour beside giflib's gif2rgb, and opened and
# saved again as an interlaced GIF beside `gifsicle --interlace`: each side a whole process
# on the same file (ours: gif_bench --file, through the image I/O component as the editor
# opens and saves). The re-saved file must show the same pixels as the original.
# Target for the re-save: not slower than gifsicle.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools gif2rgb gifsicle convert compare
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build gif_bench
# A screenshot-like picture: panels, a gradient and noise, 256 colours.
convert -size 1920x1080 gradient:navy-orange \( -size 1920x1080 xc:gray -attenuate 0.4 +noise Uniform \) \
        -compose overlay -composite -colors 256 +dither "$work/in.gif"
ours=("$build/bench/gif_bench" --file)
pair_header
pair "GIF read to RGB 1080" --peer gif2rgb --target wall:1.0 -- gif2rgb -1 -o "$work/out.rgb" "$work/in.gif" \
  -- "${ours[@]}" copy "$work/in.gif" "$work/ours.ppm"
pair "GIF open and save 1080" --peer gifsicle --target wall:1.0 -- gifsicle --interlace "$work/in.gif" -o "$work/out.gif" \
  -- "${ours[@]}" interlaced "$work/in.gif" "$work/ours.gif"
ae=$(compare -metric AE "$work/in.gif" "$work/ours.gif" null: 2>&1 || true)
[ "$ae" = 0 ] || { echo "gif_compare: the re-saved GIF differs from the original in $ae pixels" >&2; exit 3; }
echo "re-saved GIF: same pixels as the original (AE 0), $(stat -c %s "$work/ours.gif") B; gifsicle $(stat -c %s "$work/out.gif") B"
