#!/usr/bin/env bash
# Times a whole-process full-screen capture of a 1920 x 1080 monitor saved as PNG beside
# scrot and maim on the same display and prints the ratios (ours / theirs; below 1 means
# we are faster). Target: at most half of scrot's time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BLC_BENCH_BUILD:-$root/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v scrot >/dev/null && command -v maim >/dev/null && command -v xdotool >/dev/null || {
  echo "capture_compare: needs scrot, maim and xdotool"; exit 1; }
export DISPLAY=${DISPLAY:-$(bash "$root/scripts/test-desktop.sh")}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBLC_BUILD_BENCH=ON -DBLC_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$build" --target capture_bench -j4 >/dev/null

# The pointer on the monitor at 0,0, which is 1920 x 1080 on the test desktop.
xdotool mousemove 200 200
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
BLC_CAPTURE_BENCH_OUT="$work" "$build/bench/capture_bench" \
  --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/times.csv"

# Median real time in milliseconds of a benchmark (its name carries its options).
median() {
  awk -F, -v n="\"$1/" 'index($1, n) == 1 && $1 ~ /_median"$/ { print $3 }' "$work/times.csv"
}
ours=$(median BM_OursFullScreenPng)
scrot=$(median BM_ScrotFullScreenPng)
maim=$(median BM_MaimFullScreenPng)
for v in "$ours" "$scrot" "$maim"; do
  [ -n "$v" ] || { echo "capture_compare: a benchmark did not run"; cat "$work/times.csv"; exit 1; }
done
size=$(identify -format '%wx%h' "$work/ours.png" 2>/dev/null || echo "?")
printf '%-10s %10s %8s\n' tool "ms" "ours/it"
printf '%-10s %10.1f %8s\n' ours "$ours" "1.00"
printf '%-10s %10.1f %8.2f\n' scrot "$scrot" "$(awk -v a="$ours" -v b="$scrot" 'BEGIN { print a / b }')"
printf '%-10s %10.1f %8.2f\n' maim "$maim" "$(awk -v a="$ours" -v b="$maim" 'BEGIN { print a / b }')"
echo "picture: $size"
if awk -v a="$ours" -v b="$scrot" 'BEGIN { exit !(a <= b / 2) }'; then
  echo "target met: at most half of scrot's time"
else
  echo "target missed: more than half of scrot's time"; exit 1
fi
