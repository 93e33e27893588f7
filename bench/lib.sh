# Shared by the *_compare.sh scripts: source it after setting nothing; it sets `root` and
# `build` and offers the build step and the timers.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BLC_BENCH_BUILD:-$root/build-bench}

# Builds the named benchmark programs in release mode.
bench_build() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBLC_BUILD_BENCH=ON -DBLC_BUILD_TESTS=OFF >/dev/null
  local t
  for t in "$@"; do
    nice cmake --build "$build" --target "$t" -j4 >/dev/null
  done
}

# Best of ${BENCH_TRIES:-3} wall-clock runs of a command, in milliseconds.
best_ms() {
  local best="" s e ms
  for _ in $(seq 1 "${BENCH_TRIES:-3}"); do
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s%N)
    ms=$(( (e - s) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# Runs two commands in turn ${BLC_BENCH_RUNS:-15} times, so that the machine's load falls
# on both alike, and prints a row: name, the median milliseconds of each, ours / theirs.
# Usage: turns_row NAME THEIR-COMMAND... -- OUR-COMMAND...
turns_row() {
  local name=$1 i t0 t1 seen=0 a=() b=() theirs=() ours=()
  shift
  for x in "$@"; do
    if [[ $x == -- && $seen == 0 ]]; then seen=1; elif ((seen)); then b+=("$x"); else a+=("$x"); fi
  done
  for ((i = 0; i < ${BLC_BENCH_RUNS:-15}; i++)); do
    t0=${EPOCHREALTIME/./}; "${a[@]}" >/dev/null; t1=${EPOCHREALTIME/./}; theirs+=($((t1 - t0)))
    t0=${EPOCHREALTIME/./}; "${b[@]}" >/dev/null; t1=${EPOCHREALTIME/./}; ours+=($((t1 - t0)))
  done
  local mt mo
  mt=$(printf '%s\n' "${theirs[@]}" | _median)
  mo=$(printf '%s\n' "${ours[@]}" | _median)
  awk -v n="$name" -v t="$mt" -v o="$mo" \
    'BEGIN { printf "%-24s %10.1f %10.1f %8.2f\n", n, t / 1000, o / 1000, (t > 0 ? o / t : 0) }'
}
turns_header() { printf '%-24s %10s %10s %8s\n' case "${1:-theirs} ms" "ours ms" ratio; }
_median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
