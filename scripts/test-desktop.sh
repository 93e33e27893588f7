#!/usr/bin/env bash
# Starts a test desktop on display ${BLC_TEST_DISPLAY:-:99} unless one answers there:
# Xvfb with two monitors (A 1920x1080 at 0,0 and B 1280x1024 at 1920,0), the openbox
# window manager (EWMH) and a trayer system tray at the bottom left of monitor A (the bottom
# right of the screen lies below monitor B, outside every monitor). Prints the display name.
# With BLC_DESKTOP_STARTED set to a file, the process ids of what this run started (nothing of
# a desktop that was already there) are added to it, so that the caller can stop them.
set -euo pipefail
disp=${BLC_TEST_DISPLAY:-:99}
started() { [ -z "${BLC_DESKTOP_STARTED:-}" ] || echo "$1" >>"$BLC_DESKTOP_STARTED"; }
logdir=${TMPDIR:-/tmp}/blc-desktop${disp#:}
mkdir -p "$logdir"
# Two callers at once must not both start a server. The servers started here must not
# inherit the lock (8>&-), or it would be held for as long as they run.
exec 8>"$logdir/start.lock"
flock 8

if ! xdpyinfo -display "$disp" >/dev/null 2>&1; then
  rm -f "/tmp/.X${disp#:}-lock"
  setsid Xvfb "$disp" -screen 0 3200x1080x24 -nolisten tcp -noreset +extension XTEST 8>&- </dev/null >"$logdir/xvfb.log" 2>&1 &
  started $!
  for _ in $(seq 1 100); do
    xdpyinfo -display "$disp" >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo -display "$disp" >/dev/null 2>&1 || { echo "Xvfb did not start on $disp" >&2; cat "$logdir/xvfb.log" >&2; exit 1; }
fi
# Two monitors, checked. Without -noreset the server would reset (and forget the monitors)
# each time its last client left, and the xrandr calls here are such clients.
for _ in $(seq 1 20); do
  mons=$(DISPLAY=$disp xrandr --listmonitors 2>/dev/null)
  if grep -q ' A 1920/' <<<"$mons" && grep -q ' B 1280/' <<<"$mons"; then break; fi
  DISPLAY=$disp xrandr --setmonitor A 1920/508x1080/286+0+0 screen >/dev/null 2>&1 || true
  DISPLAY=$disp xrandr --setmonitor B 1280/338x1024/271+1920+0 none >/dev/null 2>&1 || true
  sleep 0.2
done

if ! DISPLAY=$disp xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  DISPLAY=$disp setsid openbox 8>&- </dev/null >"$logdir/openbox.log" 2>&1 &
  started $!
  for _ in $(seq 1 50); do
    DISPLAY=$disp xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi

# One tray per display, remembered by its process id.
if ! { [ -f "$logdir/trayer.pid" ] && kill -0 "$(cat "$logdir/trayer.pid")" 2>/dev/null; }; then
  DISPLAY=$disp setsid trayer --SetDockType true --edge bottom --align left 8>&- </dev/null >"$logdir/trayer.log" 2>&1 &
  echo $! >"$logdir/trayer.pid"
  started $!
  sleep 0.3
fi
echo "$disp"
