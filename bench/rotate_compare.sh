#!/usr/bin/env bash
# The rotate dialog's OK path (high-quality turn and automatic crop) on a 3840 x 2160 picture
# and a 1920 x 20000 scrolling capture, at 0.5 and 12.2 degrees, beside `convert -rotate`
# cropped to the same size: each side a whole process that reads the same PPM and writes a
# PPM of the same size (ours: rotate_bench --file). Target: not slower than ImageMagick.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_build rotate_bench
# The stock policy stops ImageMagick at 16k pixels a side; a scrolling capture is taller.
cat >"$work/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="memory" value="2GiB"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH="$work"
convert -size 3840x2160 gradient:red-blue -swirl 90 -attenuate 0.3 +noise Gaussian -depth 8 "$work/4k.ppm"
convert -size 1920x20000 gradient:white-green -attenuate 0.3 +noise Gaussian -depth 8 "$work/tall.ppm"
pair_header
for n in 4k tall; do
  runs=11; [ "$n" = tall ] && runs=5
  for a in 0.5 12.2; do
    ours=("$build/bench/rotate_bench" --file rotate "$work/$n.ppm" "$work/ours.ppm" "$a")
    "${ours[@]}"
    size=$(head -c 40 "$work/ours.ppm" | awk 'NR == 2 { print $1 "x" $2 }')
    pair "rotate OK $n $a deg" --runs "${BLC_BENCH_RUNS:-$runs}" --peer ImageMagick --target wall:1.0 \
      -- convert "$work/$n.ppm" -background white -rotate "$a" -gravity center -crop "$size+0+0" +repage "$work/im.ppm" \
      -- "${ours[@]}"
  done
done
