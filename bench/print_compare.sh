#!/usr/bin/env bash
# Printing beside ImageMagick: a preview pass of a 3840 x 2160 picture beside
# `convert -filter Lanczos -resize` to the same size, and a 600-dpi job of a 1920 x 20000
# capture into a PDF file beside ImageMagick writing the same page crops into a PDF. Prints
# ours / theirs (below 1 means we are faster).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v convert >/dev/null || { echo "print_compare: needs ImageMagick"; exit 1; }

bench_build print_bench
"$build/bench/print_bench" --write-samples="$work"
size=$(cat "$work/preview_size.txt")

ref_preview=$(best_ms convert "$work/preview.ppm" -filter Lanczos -resize "${size}!" "$work/ref.ppm")
# Debian's ImageMagick policy refuses its "PDF" coder; the same writer under "PDFA" is allowed.
ref_job=$(best_ms convert -density 96 "$work"/tile_*.ppm "PDFA:$work/ref.pdf")
[ -s "$work/ref.pdf" ] || { echo "print_compare: ImageMagick wrote no PDF"; exit 1; }

csv=$("$build/bench/print_bench" --benchmark_format=csv 2>/dev/null)
ours_preview=$(awk -F, '/BM_PrintPreview3840/ {print $4}' <<<"$csv")
ours_job=$(awk -F, '/BM_PrintJob600/ {print $4}' <<<"$csv")
python3 - "$ours_preview" "$ref_preview" "$ours_job" "$ref_job" "$size" <<'PY'
import sys
op, rp, oj, rj, size = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
print('%-40s %10s %12s %8s' % ('', 'ours ms', 'ImageMagick', 'ratio'))
print('%-40s %10.0f %12.0f %8.2f' % ('preview 3840x2160 -> ' + size, op, rp, op / max(rp, 1.0)))
print('%-40s %10.0f %12.0f %8.2f' % ('600-dpi job of 1920x20000 to PDF', oj, rj, oj / max(rj, 1.0)))
PY
