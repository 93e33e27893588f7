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
for f in "$build"/tests/fuzz/*_fuzz; do
  n=$(basename "$f")
  corpus=$(mktemp -d)
  seeds=$root/tests/fuzz/seeds/$n
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzz: $n"
  "$f" -max_total_time="${BLC_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1 \
    || { tail -n 60 "$corpus.log"; echo "fuzz: $n failed"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
echo "fuzz: all targets ran clean"
