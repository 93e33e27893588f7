#!/usr/bin/env bash
# The drawing board's undo history beside the editor's undo list on a 1920 x 30000
# capture under 200 objects (ten fills, five undos, five redos), both ours and both in
# memory: ms per push, undo and redo, and the MiB the ten steps hold. Targets: the board
# holds no more memory than the editor's list, an undo takes at most twice as long.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench_build board_undo_bench
"$build/bench/board_undo_bench" --benchmark_format=csv 2>/dev/null >"$work/out.csv"

# The value of a counter column of one benchmark's row (BM_<name>/<picture>).
counter() {
  awk -F, -v n="\"BM_$1/iterations:1\"" -v c="$2" '
    NR == 1 { for (i = 1; i <= NF; ++i) if ($i == c || $i == "\"" c "\"") col = i; next }
    $1 == n { printf "%.1f", $col }' "$work/out.csv"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }'; }
for pic in 0 1; do
  [ "$pic" = 0 ] && echo "capture (1920 x 30000, 200 objects, ten fills)" || echo "photo-like picture of that size (ten filled rectangles)"
  printf '%-10s %12s %12s %8s\n' "" board editor ratio
  for c in push_ms undo_ms redo_ms held_MiB; do
    b=$(counter "BoardUndoHistory/$pic" "$c")
    e=$(counter "EditorUndoList/$pic" "$c")
    printf '%-10s %12s %12s %8s\n' "$c" "$b" "$e" "$(ratio "$b" "$e")"
  done
done
# The capture's rows in the table (both in memory; the undo's CPU is its wall time here).
bm=$(counter BoardUndoHistory/0 held_MiB); em=$(counter EditorUndoList/0 held_MiB)
bu=$(counter BoardUndoHistory/0 undo_ms); eu=$(counter EditorUndoList/0 undo_ms)
[ -n "$bu" ] && [ -n "$eu" ] || { echo "board_undo_compare: board_undo_bench did not run" >&2; exit 3; }
pair_header
pair_values "board undo 1920x30000 (mem)" "$bu" "$eu" "$bu" "$eu" --peer "editor" --target wall:2.0 \
  --note "held: board $bm MiB, editor $em MiB ($(awk -v a="$bm" -v b="$em" 'BEGIN { print (a <= b ? "met" : "missed") }'))"
