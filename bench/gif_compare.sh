#!/usr/bin/env bash
# Times our GIF reading and re-coding of one 1920 x 1080, 256-colour file beside giflib's
# gif2rgb (decode to RGB) and gifsicle --interlace (decode and encode), and prints the
# ratios (ours / theirs; below 1 means we are faster).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
BENCH_TRIES=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v gif2rgb >/dev/null && command -v gifsicle >/dev/null && command -v convert >/dev/null || {
  echo "gif_compare: needs giflib-tools (gif2rgb), gifsicle and ImageMagick"; exit 1; }

bench_build gif_bench

# A screenshot-like picture: panels, a gradient and noise, 256 colours.
convert -size 1920x1080 gradient:navy-orange \( -size 1920x1080 xc:gray -attenuate 0.4 +noise Uniform \) \
        -compose overlay -composite -colors 256 +dither "$work/in.gif"


ours() { # benchmark name -> milliseconds
  GIF_BENCH_INPUT="$work/in.gif" "$build/bench/gif_bench" --benchmark_filter="^$1\$" \
    --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk -F, '/_min|_mean/ && !/_stddev/ {print $4; exit}'
}

g2r=$(best_ms gif2rgb -1 -o "$work/out.rgb" "$work/in.gif")
gsi=$(best_ms gifsicle --interlace "$work/in.gif" -o "$work/out.gif")
our_read=$(ours BM_GifFileRead)
our_recode=$(ours BM_GifFileRecode)
"$build/bench/gif_bench" --benchmark_filter='Lzw' 2>/dev/null | grep BM_ || true
printf 'read:   ours %.1f ms, gif2rgb %d ms, ratio %.2f\n' "$our_read" "$g2r" "$(echo "$our_read / ($g2r + 0.001)" | bc -l)"
printf 'recode: ours %.1f ms, gifsicle %d ms, ratio %.2f\n' "$our_recode" "$gsi" "$(echo "$our_recode / ($gsi + 0.001)" | bc -l)"
# Slower than the reference tools is a failure.
awk -v a="$our_read" -v b="$g2r" -v c="$our_recode" -v d="$gsi" 'BEGIN { exit !(a <= b && c <= d) }' || {
  echo "gif_compare: slower than giflib or gifsicle"; exit 1; }
