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
    nice cmake --build "$build" --target "$t" -j12 >/dev/null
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
