#!/usr/bin/env bash
# Peak memory of loading and saving an 8000 x 8000 PNG (level 9) through our image I/O, beside
# `vips copy` of the same file, and against the decoded bitmap's own size (24 bits a pixel).
# Fails when our peak is over 1.5 x the bitmap.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v convert >/dev/null || { echo "png_memory_compare: needs ImageMagick (convert)"; exit 1; }
[ -x /usr/bin/time ] || { echo "png_memory_compare: needs GNU time (/usr/bin/time)"; exit 1; }

bench_build formats_bench
"$build/bench/formats_bench" --write-samples="$work"
# Screen-like content over the whole picture (the sample screenshot tiled), and noise, which
# deflate cannot shrink (the worst case for what the bands hold).
convert -size 8000x8000 "tile:$work/shot_1920x1080.ppm" -depth 8 "PNG24:$work/screen.png"
convert -size 8000x8000 xc:gray +noise Random -depth 8 "PNG24:$work/noise.png"

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
status=0
for kind in screen noise; do
  ours=$(peak_kb "$build/bench/formats_bench" --load-save "$work/$kind.png" "$work/ours.png")
  theirs=0
  if command -v vips >/dev/null; then
    theirs=$(peak_kb vips copy "$work/$kind.png" "$work/vips.png[compression=9]")
  fi
  python3 - "$kind" "$ours" "$theirs" <<'PY' || status=1
import sys
kind, ours, theirs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
bitmap = 8000 * 8000 * 3 / 1024
line = (f"PNG load + save 8000x8000 {kind}: peak {ours / 1024:.0f} MiB, bitmap {bitmap / 1024:.0f} MiB, "
        f"ratio to bitmap {ours / bitmap:.2f} (target <= 1.50)")
if theirs:
    line += f"; vips copy {theirs / 1024:.0f} MiB, ours / vips {ours / theirs:.2f}"
print(line)
sys.exit(0 if ours <= 1.5 * bitmap else 1)
PY
done
exit $status
