#!/usr/bin/env bash
# Times our 20-page PDF document of 1920 x 1080 pages (Flate pages), by the writer alone and
# through the page composer in batch (Letter, margins 0.3 inch, page numbers), beside img2pdf
# on the same 20 pictures and prints ours / theirs (below 1 means we are faster).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v img2pdf >/dev/null || { echo "pdf_compare: needs img2pdf"; exit 1; }

bench_build pdf_bench
"$build/bench/pdf_bench" --write-samples="$work"

best=$(best_ms img2pdf "$work"/page_*.ppm -o "$work/ref.pdf")
csv=$("$build/bench/pdf_bench" --benchmark_filter='BM_PdfFlate20|BM_PdfComposerBatch20' --benchmark_format=csv 2>/dev/null)
ours=$(awk -F, '/BM_PdfFlate20/ {print $4}' <<<"$csv")
composer=$(awk -F, '/BM_PdfComposerBatch20/ {print $4}' <<<"$csv")
python3 - "$ours" "$best" "$(stat -c %s "$work/ref.pdf")" "$composer" <<'PY'
import sys
ours, ref, refbytes, comp = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
print('%-30s %10s %10s %8s' % ('20 pages 1920x1080', 'ours ms', 'img2pdf ms', 'ratio'))
print('%-30s %10.0f %10.0f %8.2f' % ('Flate pages', ours, ref, ours / max(ref, 1.0)))
print('%-30s %10.0f %10.0f %8.2f' % ('composer batch, Letter', comp, ref, comp / max(ref, 1.0)))
print('img2pdf document: %d bytes' % refbytes)
PY
