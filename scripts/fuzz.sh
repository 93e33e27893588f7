#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for ${BLC_FUZZ_SECONDS:-20} seconds,
# seeded from tests/fuzz/seeds/<target>/ when that folder exists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ls "$root"/tests/fuzz/*_fuzz.cpp >/dev/null 2>&1 || { echo "fuzz: no targets"; exit 0; }
build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBLC_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# The targets run side by side, a few at a time, each in a corpus folder of its own.
# CI uses a fixed seed, so that a finding there can be replayed; elsewhere each run explores anew.
seed=()
[ "${CI:-}" = "true" ] && seed=(-seed=1)
jobs=$(( $(nproc) / 2 )); [ "$jobs" -ge 1 ] || jobs=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_one() {
  local f=$1 n corpus
  n=$(basename "$f")
  corpus=$work/$n
  mkdir -p "$corpus"
  [ -d "$root/tests/fuzz/seeds/$n" ] && cp -r "$root/tests/fuzz/seeds/$n"/. "$corpus"/
  if "$f" "${seed[@]}" -max_total_time="${BLC_FUZZ_SECONDS:-20}" -rss_limit_mb=1024 -malloc_limit_mb=512 -print_final_stats=0 \
       "$corpus" >"$work/$n.log" 2>&1; then
    echo "fuzz: $n ran clean"
  else
    tail -n 60 "$work/$n.log"
    echo "fuzz: $n failed"
    touch "$work/$n.failed"
  fi
}
running=0
for f in "$build"/tests/fuzz/*_fuzz; do
  run_one "$f" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait
if ls "$work"/*.failed >/dev/null 2>&1; then
  echo "fuzz: some targets failed"
  exit 1
fi
echo "fuzz: all targets ran clean"
