#!/usr/bin/env bash
# Saving and loading one board undo step (1000 objects and a 1920 x 1080 bitmap object, which
# the store keeps as a PNG at level 9 without row filter) as whole processes on files (ours:
# vector_bench --save-store / --load-store), beside vips writing the same bitmap as a PNG
# with the same settings and ImageMagick reading that PNG: the bitmap's PNG is the bulk of
# the store, the 1000 objects are our side's extra work.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert vips
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build vector_bench
convert -size 1920x1080 gradient:navy-orange -swirl 90 -attenuate 0.2 +noise Gaussian -depth 8 "$work/in.ppm"
vips pngsave "$work/in.ppm" "$work/in.png" --compression 9 --filter none
"$build/bench/vector_bench" --save-store "$work/in.ppm" "$work/step.store"
pair_header
pair "board undo step save" --peer vips --note "store $(stat -c %s "$work/step.store") B, PNG $(stat -c %s "$work/in.png") B" \
  -- vips pngsave "$work/in.ppm" "$work/out.png" --compression 9 --filter none \
  -- "$build/bench/vector_bench" --save-store "$work/in.ppm" "$work/out.store"
pair "board undo step load" --peer ImageMagick -- convert "$work/in.png" null: \
  -- "$build/bench/vector_bench" --load-store "$work/step.store"
