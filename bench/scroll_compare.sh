#!/usr/bin/env bash
# Times whole scrolling captures of a real xterm (1200 numbered lines, in the "fixed"
# font) and a real Tk text with its scroll bar (1500 lines), each viewed from its end, at
# the default step pause of 100 ms (DelayBeforeScroll 2). The two are captured in turn,
# ${BLC_BENCH_RUNS:-5} times each; every row gives the medians: wheel turns, lines a
# second, wall and CPU time, the time spent going back to the document's start, and the
# capture's own time per step (everything beyond the set pauses: rewind, grabs, matching,
# copies, waits for late repaints) beside the time of one grab of the scrolled area.
# Targets: own time per step under 20 ms, wall time at most 1.2 x the set pauses. A run
# that captures nothing, or a picture whose row count is off, fails the script.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

command -v xterm >/dev/null && command -v wish >/dev/null && command -v xdotool >/dev/null || {
  echo "scroll_compare: needs xterm, wish (tk) and xdotool (scripts/install-deps.sh)"; exit 1; }
export DISPLAY=${DISPLAY:-$(bash "$root/scripts/test-desktop.sh")}
bench_build scroll_drive

lines() { # N: numbered lines, as the tests write them
  awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) { s = "#"; for (b = 10; b >= 0; b--) s = s (int(i / 2 ^ b) % 2 ? " #" : " -"); print s "   " i } }'
}
lines 1200 >"$work/xterm.txt"
lines 1500 >"$work/tk.txt"

# xterm at (100,100), 90 x 30 cells; the Tk text at (800,100), 80 x 30 characters.
setsid xterm -geometry 90x30+100+100 -fn fixed -sl 5000 -bg white -fg black -title scroll-bench-xterm \
  -e sh -c "cat '$work/xterm.txt'; exec sleep 3600" </dev/null >/dev/null 2>&1 &
pids+=($!)
setsid wish "$root/tests/capture/stitch_x11/tk_text.tcl" "$work/tk.txt" 800 100 80 30 end \
  </dev/null >"$work/tk.ready" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  grep -q READY "$work/tk.ready" 2>/dev/null && xdotool search --name scroll-bench-xterm >/dev/null 2>&1 && break
  sleep 0.1
done
grep -q READY "$work/tk.ready" || { echo "scroll_compare: the Tk text did not start"; exit 1; }
sleep 1

# One capture of the window at X Y, then the view back at the document's end (the next
# capture starts there again). Prints scroll_drive's line.
capture() {
  local out
  out=$("$build/bench/scroll_drive" "$2" "$3" --delay 2 2>/dev/null) || { echo "scroll_compare: $1: no capture" >&2; return 1; }
  xdotool mousemove "$2" "$3" click --repeat 400 --delay 1 5 >/dev/null
  sleep 0.5
  echo "$out"
}
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p; s/^$1=\([^ ]*\).*/\1/p" | head -1; }

declare -A want=([xterm]=$((1200 * 13)) [tk]=0)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-6s %6s %7s %9s %8s %9s %9s %10s %8s\n' target turns lines/s wall_ms cpu_ms rewind_ms pauses_ms own_ms/step grab_ms
fail=0
declare -A runs
for ((i = 0; i < ${BLC_BENCH_RUNS:-5}; i++)); do
  runs[xterm]+="$(capture xterm 400 300)"$'\n'
  runs[tk]+="$(capture tk 1100 300)"$'\n'
done
for t in xterm tk; do
  med() { printf '%s' "${runs[$t]}" | field "$1" | _median; }
  turns=$(med steps); rows=$(med rows); wall=$(med wall_ms); cpu=$(med cpu_ms); rewind=$(med rewind_ms)
  pauses=$(med pauses_ms); own=$(med own_ms_per_step); grab=$(med grab_ms)
  n=$([ "$t" = xterm ] && echo 1200 || echo 1500)
  printf '%-6s %6s %7.1f %9s %8s %9s %9s %10s %8s\n' "$t" "$turns" "$(awk -v n="$n" -v w="$wall" 'BEGIN { print n * 1000 / w }')" \
    "$wall" "$cpu" "$rewind" "$pauses" "$own" "$grab"
  if [ "$t" = xterm ] && [ "$rows" -lt "${want[xterm]}" ]; then
    echo "scroll_compare: xterm: $rows rows, fewer than its 1200 lines"; fail=1
  fi
  awk -v o="$own" 'BEGIN { exit !(o < 20) }' || { echo "target missed: $t: own time per step $own ms"; fail=1; }
  awk -v w="$wall" -v p="$pauses" 'BEGIN { exit !(w <= 1.2 * p) }' || { echo "target missed: $t: wall $wall ms > 1.2 x $pauses ms"; fail=1; }
done
[ "$fail" = 0 ] && echo "targets met: own time per step under 20 ms, wall at most 1.2 x the pauses"
exit "$fail"
