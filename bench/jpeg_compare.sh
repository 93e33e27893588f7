#!/usr/bin/env bash
# Times our JPEG codec beside cjpeg and djpeg on a 1920 x 1080 and a 2560 x 1440 screenshot
# and a 3840 x 2160 photo: encode at quality 80 with optimal Huffman tables (both write the
# same stream), decode at full size and (the 2560 x 1440 one) at 1/2, 1/4, 1/8; process
# start included for both (djpeg also writes its PPM, to /dev/null). Theirs and ours run in
# turn, BLC_BENCH_RUNS times (default 15); prints the median milliseconds of each and the
# ratio ours / theirs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BLC_BENCH_BUILD:-$root/build-bench}
runs=${BLC_BENCH_RUNS:-15}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBLC_BUILD_BENCH=ON -DBLC_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$build" -j4 --target jpeg_bench >/dev/null
bench=$build/bench/jpeg_bench
command -v cjpeg >/dev/null || { echo "jpeg_compare: cjpeg is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-inputs "$tmp"

now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
# name, then their command and ours separated by "--": runs them in turn, prints a row.
row() {
  local name=$1 i t0 t1 theirs=() ours=()
  shift
  local a=() b=() seen=0
  for x in "$@"; do
    if [[ $x == -- && $seen == 0 ]]; then seen=1; elif ((seen)); then b+=("$x"); else a+=("$x"); fi
  done
  for ((i = 0; i < runs; i++)); do
    t0=$(now_us); "${a[@]}" >/dev/null; t1=$(now_us); theirs+=($((t1 - t0)))
    t0=$(now_us); "${b[@]}" >/dev/null; t1=$(now_us); ours+=($((t1 - t0)))
  done
  local mt mo
  mt=$(printf '%s\n' "${theirs[@]}" | median)
  mo=$(printf '%s\n' "${ours[@]}" | median)
  awk -v n="$name" -v t="$mt" -v o="$mo" 'BEGIN { printf "%-22s %10.1f %10.1f %8.2f\n", n, t / 1000, o / 1000, (t > 0 ? o / t : 0) }'
}

printf '%-22s %10s %10s %8s\n' case "theirs ms" "ours ms" ratio
for n in shot1080 shot photo; do
  row "encode q80 $n" cjpeg -quality 80 -optimize -outfile "$tmp/theirs.jpg" "$tmp/$n.ppm" \
      -- "$bench" --encode "$tmp/$n.ppm" "$tmp/ours.jpg"
  row "decode 1/1 $n" djpeg -outfile /dev/null "$tmp/$n.jpg" -- "$bench" --decode "$tmp/$n.jpg" 1
done
for s in 2 4 8; do
  row "decode 1/$s shot" djpeg -scale "1/$s" -outfile /dev/null "$tmp/shot.jpg" -- "$bench" --decode "$tmp/shot.jpg" "$s"
done
