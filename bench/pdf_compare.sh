#!/usr/bin/env bash
# A 20-page PDF of 1920 x 1080 pictures (Flate pages) beside img2pdf on the same 20 PPM
# files: each side a whole process that reads the pictures and writes one PDF file (ours:
# pdf_bench --pdf). The page composer's Letter pages with margins and numbers have no
# peer that makes the same document; pdf_bench times them in memory.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools img2pdf pdfinfo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build pdf_bench
"$build/bench/pdf_bench" --write-samples="$work"
pages=()
for i in $(seq 0 19); do pages+=("$work/page_$i.ppm"); done
"$build/bench/pdf_bench" --pdf "$work/ours.pdf" "${pages[@]}"
img2pdf "${pages[@]}" -o "$work/ref.pdf"
[ "$(pdfinfo "$work/ours.pdf" | awk '/^Pages:/ { print $2 }')" = 20 ] || { echo "pdf_compare: our PDF has not 20 pages" >&2; exit 3; }
pair_header
pair "PDF of 20 pages 1080 (Flate)" --peer img2pdf --note "ours $(stat -c %s "$work/ours.pdf") B, img2pdf $(stat -c %s "$work/ref.pdf") B" \
  -- img2pdf "${pages[@]}" -o "$work/ref.pdf" -- "$build/bench/pdf_bench" --pdf "$work/ours.pdf" "${pages[@]}"
