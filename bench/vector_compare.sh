#!/usr/bin/env bash
# Times saving and loading one board undo step (1000 objects and a 1920 x 1080 bitmap
# object) beside ImageMagick writing and reading that bitmap as PNG, and prints the
# ratios (ours / theirs; below 1 means we are faster). ImageMagick's read of its own
# input is subtracted from its write time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v convert >/dev/null || { echo "vector_compare: needs ImageMagick (convert)"; exit 1; }

bench_build vector_bench

convert -size 1920x1080 gradient:navy-orange -swirl 90 -attenuate 0.2 +noise Gaussian "$work/in.ppm"
convert "$work/in.ppm" "$work/in.mpc"
convert "$work/in.ppm" "$work/in.png"

base=$(best_ms convert "$work/in.mpc" null:)
im_write=$(( $(best_ms convert "$work/in.mpc" "$work/out.png") - base ))
im_read=$(best_ms convert "$work/in.png" null:)

BLC_VECTOR_BENCH_INPUT="$work/in.ppm" "$build/bench/vector_bench" \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/ours.csv"
ours() { awk -F, -v n="\"BM_$1/real_time_median\"" '$1 == n { printf "%.0f", $3 }' "$work/ours.csv"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }'; }

save=$(ours VectorStoreSave)
load=$(ours VectorStoreLoad)
printf '%-18s %10s %14s %8s\n' step "ours ms" "magick png ms" ratio
printf '%-18s %10s %14s %8s\n' save "$save" "$im_write" "$(ratio "$save" "$im_write")"
printf '%-18s %10s %14s %8s\n' load "$load" "$im_read" "$(ratio "$load" "$im_read")"
slower=0
awk -v a="$save" -v b="$im_write" 'BEGIN { exit !(b > 0 && a > b) }' && slower=1
awk -v a="$load" -v b="$im_read" 'BEGIN { exit !(b > 0 && a > b) }' && slower=1
[ "$slower" -eq 0 ] || { echo "vector_compare: the store is slower than ImageMagick's PNG"; exit 2; }
