#!/usr/bin/env bash
# A whole-process full-screen capture of the 1920 x 1080 monitor saved as PNG (ours:
# capture_bench --capture-png, the capture routines' grab and the image I/O component's
# PNG writer at the program's default, level 9 without row filter) beside `scrot -a` and
# `maim -g` of the same area, with a screenshot-like picture on the screen. Targets: on one
# core (all three pinned to core 0) not slower than scrot; on every core no more CPU time
# than scrot.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools scrot maim xdotool display
need_display
bench_build capture_bench formats_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The screen shows the formats benchmark's 1920 x 1080 screenshot (text, panels, a photo).
"$build/bench/formats_bench" --write-samples="$work"
display -window root "$work/shot_1920x1080.ppm"
xdotool mousemove 200 200
ours=("$build/bench/capture_bench" --capture-png "$work/ours.png")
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
