# Shared by the *_compare.sh scripts: source it after setting nothing; it sets `root` and
# `build` and offers the build step and the timers.
#
# Every compare runs our side and the peer's side the same way: both whole processes that
# read the same input files and write the same kind of output with the same settings (ours
# through a benchmark program's `--file OP IN OUT` mode, bench/FileMode.h), or both in
# memory. `pair` alternates them, takes medians of wall and CPU time, and stops the script
# on a failed run (bench/turns.py). `bash bench/run.sh compare` gathers every row into one
# table ($BLC_BENCH_TABLE).

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Work files on tmpfs where there is one: both sides then read and write memory, and the
# fsync of our safe save costs no disk wait that a peer without it does not pay.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
build=${BLC_BENCH_BUILD:-$root/build-bench}

# Builds the named benchmark programs in release mode (configuring the build folder the
# first time only, so that a folder set up with the tests as well keeps them).
bench_build() {
  if [ ! -f "$build/CMakeCache.txt" ]; then
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DBLC_BUILD_BENCH=ON -DBLC_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
  fi
  local t
  for t in "$@"; do
    nice cmake --build "$build" --target "$t" -j"${BLC_BENCH_JOBS:-4}" >/dev/null
  done
}

# Stops the script unless every named tool is on PATH: a missing peer is an error, not a row.
need_tools() {
  local t missing=()
  for t in "$@"; do command -v "$t" >/dev/null || missing+=("$t"); done
  [ ${#missing[@]} -eq 0 ] || { echo "$(basename "$0"): needs ${missing[*]} (bash scripts/install-deps.sh)" >&2; exit 1; }
}

# The test desktop (its display from BLC_TEST_DISPLAY) for the compares that need X.
need_display() {
  export DISPLAY=${DISPLAY:-$(bash "$root/scripts/test-desktop.sh")}
}

# One row of the table: NAME [--target wall:R|cpu:R] [--runs N] [--pin CPU] [--peer NAME]
#   -- PEER COMMAND... -- OUR COMMAND...
# Both commands run in turn (medians of $BLC_BENCH_RUNS, default 11); a failed run ends the
# script with status 3.
pair() { python3 "$root/bench/turns.py" "$@"; }
# A row measured some other like-for-like way (both in memory):
#   pair_values NAME OURS_MS PEER_MS OURS_CPU_MS PEER_CPU_MS [--peer NAME] [--target ...]
pair_values() { python3 "$root/bench/turns.py" --values "$@"; }
pair_header() {
  printf '%-34s %9s %9s %6s | %9s %9s %6s  %-10s %s\n' measurement "ours ms" "peer ms" wall \
    "ours cpu" "peer cpu" cpu peer target
}

# The median of a Google Benchmark CSV column (real_time or cpu_time) of one benchmark run
# with --benchmark_repetitions: the row NAME_median. Empty when it did not run.
gb_median() { # file benchmark-name column
  awk -F, -v n="\"$2_median\"" -v c="$3" '
    NR == 1 || /^name,/ { for (i = 1; i <= NF; ++i) if ($i == c) k = i; next }
    $1 == n && k { print $k }' "$1"
}

# Best of ${BENCH_TRIES:-3} wall-clock runs of a command, in milliseconds. A failed run
# stops the script. (Kept for scripts outside the table; the table's rows use `pair`.)
best_ms() {
  local best="" s e ms
  for _ in $(seq 1 "${BENCH_TRIES:-3}"); do
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "best_ms: $* failed" >&2; exit 3; }
    e=$(date +%s%N)
    ms=$(( (e - s) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

# Runs two commands in turn ${BLC_BENCH_RUNS:-15} times and prints a row: name, the median
# milliseconds of each, ours / theirs. A failed run stops the script.
# Usage: turns_row NAME THEIR-COMMAND... -- OUR-COMMAND...
turns_row() {
  local name=$1 i t0 t1 seen=0 a=() b=() theirs=() ours=()
  shift
  for x in "$@"; do
    if [[ $x == -- && $seen == 0 ]]; then seen=1; elif ((seen)); then b+=("$x"); else a+=("$x"); fi
  done
  for ((i = 0; i < ${BLC_BENCH_RUNS:-15}; i++)); do
    t0=${EPOCHREALTIME/./}; "${a[@]}" >/dev/null || exit 3; t1=${EPOCHREALTIME/./}; theirs+=($((t1 - t0)))
    t0=${EPOCHREALTIME/./}; "${b[@]}" >/dev/null || exit 3; t1=${EPOCHREALTIME/./}; ours+=($((t1 - t0)))
  done
  local mt mo
  mt=$(printf '%s\n' "${theirs[@]}" | _median)
  mo=$(printf '%s\n' "${ours[@]}" | _median)
  awk -v n="$name" -v t="$mt" -v o="$mo" \
    'BEGIN { printf "%-24s %10.1f %10.1f %8.2f\n", n, t / 1000, o / 1000, (t > 0 ? o / t : 0) }'
}
turns_header() { printf '%-24s %10s %10s %8s\n' case "${1:-theirs} ms" "ours ms" ratio; }
_median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# A screenshot-like picture (ImageMagick): a title bar, two panels of rendered text lines, a
# photo-like plasma area (random: each call differs a little) and a task bar; 1920 x 1080
# or a multiple of it. Text is drawn with -draw text: the usual policy refuses caption:@file.
make_screenshot() { # width height output
  local w=$1 h=$2 s=$(( $1 / 1920 )) i lines=() draw=()
  for i in $(seq 1 90); do
    lines+=("Line $i: The quick brown fox jumps over the lazy dog - capture, editor, settings 0123456789 $((i * 7919))")
  done
  _panel() { # x y width height pointsize step background ink: its ground, then a line every step
    local x=$1 y=$2 w=$3 h=$4 pt=$5 step=$6 k=0 ty
    draw+=(-fill "$7" -draw "rectangle $x,$y $((x + w)),$((y + h))" -fill "$8" -pointsize "$pt")
    for ((ty = y + step; ty < y + h; ty += step)); do
      draw+=(-draw "text $((x + 4)),$ty '${lines[k % ${#lines[@]}]}'")
      k=$((k + 1))
    done
  }
  _panel $((20 * s)) $((40 * s)) $((900 * s)) $((1000 * s)) $((13 * s)) $((16 * s)) '#fafafa' '#202020'
  _panel $((960 * s)) $((60 * s)) $((900 * s)) $((600 * s)) $((15 * s)) $((19 * s)) white '#103050'
  convert -size "${w}x${h}" xc:'#ececec' "${draw[@]}" \
    \( -size $((800 * s))x$((300 * s)) plasma:fractal \) -geometry +$((1000 * s))+$((700 * s)) -composite \
    -fill '#3a6ea5' -draw "rectangle 0,0 $w,$((30 * s))" -fill '#2b2b2b' -draw "rectangle 0,$((h - 30 * s)) $w,$h" \
    -depth 8 "$3"
}
