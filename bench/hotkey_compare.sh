#!/usr/bin/env bash
# The rectangle overlay after its hot key, with the program running: Ctrl+Print sent with
# xdotool to the program's first paint of the overlay on the screen, beside `flameshot gui`
# from a cold start to its overlay's first paint. Both are timed the same way from
# outside: paint_probe starts the command and waits for the first drawing of at least
# 1000 x 700 pixels on the screen (X Damage). CPU: the running program's (ours) or
# flameshot daemon's CPU time over the run (the xdotool and flameshot client processes
# that only pass the request on are left out on both sides). A second row times ours from
# the key press itself (the server's raw key event) to that paint: what a user pressing the
# key waits, without xdotool's start. Its target: the waits the capture road holds (the hot
# key's 30 ms timer, the panel's hide pauses of 50 + 200 ms) + 50 ms.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools xdotool flameshot dbus-run-session
need_display
bench_build brisklane-capture paint_probe
runs=${BLC_BENCH_RUNS:-11}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
mkdir -p "$work"/{cfg,data,run,fs/flameshot}
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
# flameshot without its first-start help and tray message, in a folder of its own.
printf '[General]\nshowHelp=false\nshowStartupLaunchMessage=false\nshowDesktopNotification=false\ndisabledTrayIcon=true\n' \
  >"$work/fs/flameshot/flameshot.ini"
# One session bus for flameshot; our program starts with its panel shown, as a user's does.
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
XDG_CONFIG_HOME=$work/cfg XDG_DATA_HOME=$work/data QT_ENABLE_HIGHDPI_SCALING=0 \
  "$build/app/brisklane-capture" >"$work/ours.log" 2>&1 &
ours_pid=$!
pids+=("$ours_pid")
for _ in $(seq 1 100); do xdotool search --name '^Brisklane Capture$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 2
# A message about keys other programs hold on this desktop would sit above the panel.
xdotool key Return >/dev/null 2>&1 || true
sleep 1
cpu_of() { awk '{ print ($14 + $15) * 1000 / '"$(getconf CLK_TCK)"' }' "/proc/$1/stat"; }
once() { # side -> "paint_ms cpu_ms"
  local pid c0 c1 ms
  if [ "$1" = ours ]; then
    pid=$ours_pid; c0=$(cpu_of "$pid")
    "$build/bench/paint_probe" 1000 700 xdotool key ctrl+Print >"$work/probe" ||
      { echo "hotkey_compare: no overlay after the hot key" >&2; exit 3; }
    ms=$(awk '$1 == "first_paint_ms" { print $2 }' "$work/probe")
    key=$(awk '$1 == "key_to_paint_ms" { print $2 }' "$work/probe")
    [ -n "$key" ] || { echo "hotkey_compare: the key press was not seen (XInput)" >&2; exit 3; }
  else
    # flameshot from a cold start each time (its daemon, started by this run, ends after it).
    XDG_CONFIG_HOME=$work/fs "$build/bench/paint_probe" 1000 700 flameshot gui >"$work/probe" ||
      { echo "hotkey_compare: flameshot gui did not paint" >&2; exit 3; }
    ms=$(awk '$1 == "first_paint_ms" { print $2 }' "$work/probe")
    pid=$(awk '$1 == "child_pid" { print $2 }' "$work/probe")
    pids+=("$pid")
    sleep 0.5
    c0=0; c1=$(cpu_of "$pid")
    kill "$pid"
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    sleep 0.7
    echo "$ms $c1"
    return
  fi
  [ -n "$ms" ] || { echo "hotkey_compare: no overlay painted ($1)" >&2; exit 3; }
  sleep 0.5
  c1=$(cpu_of "$pid")
  xdotool key Escape
  sleep 1.2
  echo "$ms $(awk -v a="$c0" -v b="$c1" 'BEGIN { print b - a }') $key"
}
once ours >/dev/null
for ((i = 0; i < runs; i++)); do
  if ((i % 2)); then once ours >>"$work/ours"; once theirs >>"$work/theirs"
  else once theirs >>"$work/theirs"; once ours >>"$work/ours"; fi
done
med() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ow=$(awk '{ print $1 }' "$work/ours" | med); tw=$(awk '{ print $1 }' "$work/theirs" | med)
oc=$(awk '{ print $2 }' "$work/ours" | med); tc=$(awk '{ print $2 }' "$work/theirs" | med)
waits=280
ok=$(awk '{ print $3 }' "$work/ours" | med)
pair_header
pair_values "hot key to rectangle overlay" "$ow" "$tw" "$oc" "$tc" --peer "flameshot" \
  --note "both from their command's start (xdotool key / flameshot gui); ours $(awk '{ printf "%s ", $1 }' "$work/ours")ms"
# The peer column of this row is the waits themselves: the ratio's limit is (waits + 50) / waits.
pair_values "hot key press to rectangle overlay" "$ok" "$waits" "$oc" "$oc" --peer "waits" \
  --target "wall:$(awk -v w="$waits" 'BEGIN { printf "%.3f", (w + 50) / w }')" \
  --note "from the key press; ours $(awk '{ printf "%s ", $3 }' "$work/ours")ms; target <= $((waits + 50)) ms: $(awk -v t="$ok" -v w="$waits" 'BEGIN { print (t <= w + 50 ? "met" : "missed") }')"
