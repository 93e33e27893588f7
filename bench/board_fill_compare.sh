#!/usr/bin/env bash
# The drawing board's fill of the desktop background of a 3840 x 2160 screenshot-like
# picture from one click beside ImageMagick's flood fill of the same area: each side a whole
# process that reads the same PPM and writes a PPM (ours: board_fill_bench --file). The undo
# step the board records first is board-only work; board_fill_bench prints it in memory.
# Target: not slower than ImageMagick.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build board_fill_bench
"$build/bench/board_fill_bench" --write "$work/shot.ppm"
export QT_QPA_PLATFORM=offscreen
pair_header
pair "board fill 4K" --peer ImageMagick --target wall:1.0 \
  -- convert "$work/shot.ppm" -fill red -draw 'color 20,20 floodfill' "$work/im.ppm" \
  -- "$build/bench/board_fill_bench" --file fill "$work/shot.ppm" "$work/ours.ppm"
compare -metric AE "$work/im.ppm" "$work/ours.ppm" null: 2>"$work/ae" || true
echo "pixels that differ from ImageMagick's fill: $(cat "$work/ae")"
"$build/bench/board_fill_bench" --benchmark_format=csv 2>/dev/null >"$work/out.csv"
awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == "undo_ms" || $i == "\"undo_ms\"") k = i; next }
         $1 ~ /BM_BoardFill/ { printf "in memory: the board'"'"'s undo step before the fill %.1f ms\n", $k }' "$work/out.csv"
