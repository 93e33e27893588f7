#!/usr/bin/env bash
# A whole-process full-screen capture of the 1920 x 1080 monitor saved as PNG (ours:
# capture_png, the capture routines' grab and the image I/O component's PNG writer at the
# program's default, level 9 without row filter, in a process without Qt) beside `scrot -a` and
# `maim -g` of the same area, with a screenshot-like picture on the screen. Targets: on one
# core (all three pinned to core 0) not slower than scrot; on every core no more CPU time
# than scrot.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools scrot maim xdotool display import compare
need_display
bench_build capture_png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The screen shows a rendered 1920 x 1080 screenshot (text, panels, a photo), checked. (display
# -window root sets the root window's picture and then exits 1 here.)
make_screenshot 1920 1080 "$work/shot.ppm"
display -window root "$work/shot.ppm" || true
# (Above the test desktop's tray, which covers the bottom rows.)
import -window root -crop 1920x1050+0+0 +repage -depth 8 "$work/screen.ppm"
convert "$work/shot.ppm" -crop 1920x1050+0+0 +repage "$work/shown.ppm"
ae=$(compare -metric AE "$work/shown.ppm" "$work/screen.ppm" null: 2>&1 || true)
[ "${ae%% *}" = 0 ] || { echo "capture_compare: the screenshot is not on the screen ($ae pixels differ)" >&2; exit 3; }
xdotool mousemove 200 200
ours=("$build/bench/capture_png" "$work/ours.png")
scrot=(scrot -o -a 0,0,1920,1080 "$work/scrot.png")
"${ours[@]}"
"${scrot[@]}"
maim -u -g 1920x1080+0+0 "$work/maim.png"
sizes="ours $(stat -c %s "$work/ours.png") B, scrot $(stat -c %s "$work/scrot.png") B"
pair_header
pair "capture to PNG, one core" --pin 0 --peer scrot --target wall:1.0 --note "$sizes" -- "${scrot[@]}" -- "${ours[@]}"
pair "capture to PNG" --peer scrot --target cpu:1.0 --note "$sizes" -- "${scrot[@]}" -- "${ours[@]}"
pair "capture to PNG" --peer maim --note "maim $(stat -c %s "$work/maim.png") B" \
  -- maim -u -g 1920x1080+0+0 "$work/maim.png" -- "${ours[@]}"
