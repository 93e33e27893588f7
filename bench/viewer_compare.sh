#!/usr/bin/env bash
# Times the full-screen viewer from loading a 6000 x 4000 JPEG to its first painted fit
# view on 1920 x 1080 (`viewer_bench --first-view FILE`, process start included) beside
# `convert in.jpg -resize 1920x1080 null:` on the same file. Prints best-of milliseconds
# and the ratio ours / theirs; fails when we are slower (target: at most 1.0).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_build viewer_bench
bench=$build/bench/viewer_bench
command -v convert >/dev/null || { echo "viewer_compare: ImageMagick is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-input "$tmp/photo.jpg"
t=$(best_ms convert "$tmp/photo.jpg" -resize 1920x1080 null:)
o=$(best_ms "$bench" --first-view "$tmp/photo.jpg")
ratio=$(awk -v a="$o" -v b="$t" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
printf '%-28s %10s %10s %8s\n' case "theirs ms" "ours ms" ratio
printf '%-28s %10d %10d %8s\n' "6000x4000 jpeg, fit view" "$t" "$o" "$ratio"
awk -v r="$ratio" 'BEGIN { exit (r <= 1.0 ? 0 : 1) }' || { echo "viewer_compare: slower than ImageMagick"; exit 1; }
