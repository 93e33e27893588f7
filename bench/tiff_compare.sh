#!/usr/bin/env bash
# Times our TIFF codec beside libtiff's tiffcp on the same files (a 300 dpi A4 fax page and
# a 2560 x 1440 screenshot): each side reads one file and writes it recoded, process start
# included for both. Prints milliseconds per run and the ratio ours / tiffcp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
runs=${BLC_BENCH_RUNS:-10}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBLC_BUILD_BENCH=ON -DBLC_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$build" -j12 --target tiff_bench >/dev/null
bench=$build/bench/tiff_bench
command -v tiffcp >/dev/null || { echo "tiff_compare: tiffcp is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-inputs "$tmp"
tiffcp -c g4 "$tmp/page.tif" "$tmp/page-g4.tif"
tiffcp -c lzw "$tmp/shot.tif" "$tmp/shot-lzw.tif"

ms() { # runs the command $runs times, prints milliseconds per run
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000000 ))
}

printf '%-22s %10s %10s %8s\n' case "tiffcp ms" "ours ms" ratio
compare() { # name, tiffcp compression, our compression code, input
  local theirs ours
  theirs=$(ms tiffcp -c "$2" "$4" "$tmp/theirs.tif")
  ours=$(ms "$bench" --recode "$4" "$tmp/ours.tif" "$3")
  printf '%-22s %10d %10d %8s\n' "$1" "$theirs" "$ours" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
}
compare "G4 encode (page)" g4 4 "$tmp/page.tif"
compare "G4 decode (page)" none 0 "$tmp/page-g4.tif"
compare "LZW encode (shot)" lzw 5 "$tmp/shot.tif"
compare "LZW decode (shot)" none 0 "$tmp/shot-lzw.tif"
