#!/usr/bin/env bash
# Times the vector layer's repaint (100 % and 200 %) and burn of 1000 objects on a
# 1920 x 1080 picture beside ImageMagick drawing the same shapes from an MVG file, less
# ImageMagick's time to read the picture; prints ms per repaint and the ratios.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v convert >/dev/null || { echo "vector_render_compare: needs ImageMagick (convert)"; exit 1; }

bench_build vector_render_bench

BLC_VECTOR_MVG="$work/shapes.mvg" "$build/bench/vector_render_bench" \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/ours.csv"
convert "$work/shapes.mvg.png" "$work/in.mpc"
base=$(best_ms convert "$work/in.mpc" null:)
plain=$(( $(best_ms convert "$work/in.mpc" +antialias -draw "@$work/shapes.mvg" null:) - base ))
smooth=$(( $(best_ms convert "$work/in.mpc" -draw "@$work/shapes.mvg" null:) - base ))

ours() { awk -F, -v n="\"BM_$1/real_time_median\"" '$1 == n { printf "%.0f", $3 }' "$work/ours.csv"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.2f", a / b }'; }
r100=$(ours VectorRepaint/100)
r200=$(ours VectorRepaint/200)
burn=$(ours VectorBurn)
printf '%-18s %10s %12s %8s\n' step "ours ms" "magick ms" ratio
printf '%-18s %10s %12s %8s\n' "repaint 100 %" "$r100" "$plain" "$(ratio "$r100" "$plain")"
printf '%-18s %10s %12s %8s\n' "repaint 200 %" "$r200" "$plain" "$(ratio "$r200" "$plain")"
printf '%-18s %10s %12s %8s\n' "burn (smooth)" "$burn" "$smooth" "$(ratio "$burn" "$smooth")"
echo "ms per repaint at 100 %: $r100"
slower=0
awk -v a="$r100" -v b="$plain" 'BEGIN { exit !(b > 0 && a > b / 2) }' && slower=1
awk -v a="$burn" -v b="$smooth" 'BEGIN { exit !(b > 0 && a > b) }' && slower=1
[ "$slower" -eq 0 ] || { echo "vector_render_compare: below the targets (repaint <= half of ImageMagick, burn <= ImageMagick)"; exit 2; }
