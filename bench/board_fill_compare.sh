#!/usr/bin/env bash
# The drawing board's fill of the desktop background of a 3840 x 2160 screenshot-like
# picture (with its undo step) beside ImageMagick's flood fill of the same area of the
# same picture. ImageMagick's time is its run with the fill less its run that only reads
# the picture. Fails when the board is slower.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench_build board_fill_bench
"$build/bench/board_fill_bench" --write "$work/shot.ppm"
"$build/bench/board_fill_bench" --benchmark_format=csv 2>/dev/null >"$work/out.csv"
col() {
  awk -F, -v c="$1" 'NR == 1 { for (i = 1; i <= NF; ++i) if ($i == c || $i == "\"" c "\"") k = i; next }
                     $1 ~ /BM_BoardFill/ { printf "%.1f", $k }' "$work/out.csv"
}
fill=$(col fill_ms); undo=$(col undo_ms); ours=$(col total_ms)
read_ms=$(best_ms convert "$work/shot.ppm" null:)
im_all=$(best_ms convert "$work/shot.ppm" -fill red -draw 'color 20,20 floodfill' null:)
im=$((im_all - read_ms))
printf '%-28s %10s\n' "board fill ms" "$fill" "board undo step ms" "$undo" "board fill + undo ms" "$ours" \
  "ImageMagick floodfill ms" "$im" "(ImageMagick read only ms)" "$read_ms"
awk -v a="$ours" -v b="$im" 'BEGIN { exit !(a <= b) }' ||
  { echo "board_fill_compare: the board's fill is slower than ImageMagick's"; exit 2; }
