#!/usr/bin/env bash
# Times our JPEG codec beside cjpeg and djpeg on a 2560 x 1440 screenshot: encode at
# quality 80 with optimal Huffman tables, decode at full size and at 1/2, 1/4, 1/8; process
# start included for both (djpeg also writes its PPM, to /dev/null). Prints milliseconds
# per run and the ratio ours / theirs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
runs=${BLC_BENCH_RUNS:-10}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBLC_BUILD_BENCH=ON -DBLC_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$build" -j12 --target jpeg_bench >/dev/null
bench=$build/bench/jpeg_bench
command -v cjpeg >/dev/null || { echo "jpeg_compare: cjpeg is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-inputs "$tmp"

ms() { # runs the command $runs times, prints milliseconds per run
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000000 ))
}
row() { # name, theirs ms, ours ms
  printf '%-18s %10d %10d %8s\n' "$1" "$2" "$3" "$(awk -v a="$3" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
}

printf '%-18s %10s %10s %8s\n' case "theirs ms" "ours ms" ratio
row "encode q80" "$(ms cjpeg -quality 80 -optimize -outfile "$tmp/theirs.jpg" "$tmp/shot.ppm")" \
    "$(ms "$bench" --encode "$tmp/shot.ppm" "$tmp/ours.jpg")"
for s in 1 2 4 8; do
  row "decode 1/$s" "$(ms djpeg -scale "1/$s" -outfile /dev/null "$tmp/shot.jpg")" \
      "$(ms "$bench" --decode "$tmp/shot.jpg" "$s")"
done
