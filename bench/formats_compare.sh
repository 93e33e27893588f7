#!/usr/bin/env bash
# Times our PNG and BMP encode and decode beside ImageMagick on the same screenshot-like
# pictures (1920 x 1080 and 3840 x 2160, real rendered text, panels and a photo area) and
# prints ours / theirs (below 1 means we are faster). PNG is compared at zlib level 9 with
# no row filter (our capture default) beside ImageMagick, which ignores the filter choice,
# and beside vips, which honours it. ImageMagick's times leave out reading
# its input (a read-and-discard run is subtracted). Also prints our parallel PNG save beside
# our single-stream one: time and size. Fails when we are slower than ImageMagick.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v convert >/dev/null || { echo "formats_compare: needs ImageMagick (convert)"; exit 1; }

bench_build formats_bench

mapfile -t lines < <(for i in $(seq 1 90); do
  echo "Line $i: The quick brown fox jumps over the lazy dog - capture, editor, settings 0123456789 $((i * 7919))"
done)

# The draw operations of a text panel: its background, then one text line every `step` pixels
# while they fit. (Drawn text, not caption:@file, which the machine's ImageMagick policy refuses.)
panel() { # x y width height pointsize step background ink
  local x=$1 y=$2 w=$3 h=$4 pt=$5 step=$6 i=0 ty
  draw+=(-fill "$7" -draw "rectangle $x,$y $((x + w)),$((y + h))" -fill "$8" -pointsize "$pt")
  for ((ty = y + step; ty < y + h; ty += step)); do
    draw+=(-draw "text $((x + 4)),$ty '${lines[i % ${#lines[@]}]}'")
    i=$((i + 1))
  done
}

shot() { # width height output
  local w=$1 h=$2 s=$(( $1 / 1920 ))
  draw=()
  panel $((20 * s)) $((40 * s)) $((900 * s)) $((1000 * s)) $((13 * s)) $((16 * s)) '#fafafa' '#202020'
  panel $((960 * s)) $((60 * s)) $((900 * s)) $((600 * s)) $((15 * s)) $((19 * s)) white '#103050'
  convert -size "${w}x${h}" xc:'#ececec' "${draw[@]}" \
    \( -size $((800 * s))x$((300 * s)) plasma:fractal \) -geometry +$((1000 * s))+$((700 * s)) -composite \
    -fill '#3a6ea5' -draw "rectangle 0,0 $w,$((30 * s))" -fill '#2b2b2b' -draw "rectangle 0,$((h - 30 * s)) $w,$h" \
    -depth 8 "$3"
}
shot 1920 1080 "$work/shot_1080.ppm"
shot 3840 2160 "$work/shot_2160.ppm"


declare -A IM
for h in 1080 2160; do
  in=$work/shot_$h.ppm
  convert "$in" "$work/in_$h.mpc"
  base=$(best_ms convert "$work/in_$h.mpc" null:)
  png=$(best_ms convert "$work/in_$h.mpc" -define png:compression-level=9 -define png:compression-filter=0 \
        -define png:compression-strategy=0 "PNG24:$work/im_$h.png")
  bmp=$(best_ms convert "$work/in_$h.mpc" "BMP3:$work/im_$h.bmp")
  IM[save_png_$h]=$(( png - base ))
  IM[save_bmp_$h]=$(( bmp - base ))
  IM[load_png_$h]=$(best_ms convert "$work/im_$h.png" null:)
  # vips honours "no row filter", which ImageMagick's PNG coder ignores: the like-for-like one.
  if command -v vips >/dev/null; then
    vips copy "$in" "$work/in_$h.v"
    IM[vips_png_$h]=$(best_ms vips pngsave "$work/in_$h.v" "$work/vips_$h.png" --compression 9 --filter none)
  else
    IM[vips_png_$h]=0
  fi
  IM[load_bmp_$h]=$(best_ms convert "$work/im_$h.bmp" null:)
done

BLC_FORMATS_BENCH_INPUT_1080=$work/shot_1080.ppm BLC_FORMATS_BENCH_INPUT_2160=$work/shot_2160.ppm \
  "$build/bench/formats_bench" --benchmark_format=csv --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null >"$work/ours.csv"

python3 - "$work/ours.csv" \
  "${IM[save_png_1080]}" "${IM[save_png_2160]}" "${IM[load_png_1080]}" "${IM[load_png_2160]}" \
  "${IM[save_bmp_1080]}" "${IM[save_bmp_2160]}" "${IM[load_bmp_1080]}" "${IM[load_bmp_2160]}" \
  "${IM[vips_png_1080]}" "${IM[vips_png_2160]}" <<'PY'
import csv, sys
rows = {}
with open(sys.argv[1]) as f:
    lines = [l for l in f if l.startswith('"') or l.startswith('name')]
for r in csv.DictReader(lines):
    if r['name'].endswith('_median'):
        rows[r['name'][:-len('_median')]] = r
im = dict(zip(['PngSave_1080', 'PngSave_2160', 'PngLoad_1080', 'PngLoad_2160',
               'BmpSave_1080', 'BmpSave_2160', 'BmpLoad_1080', 'BmpLoad_2160',
               'VipsPngSave_1080', 'VipsPngSave_2160'], map(float, sys.argv[2:])))
def ours(bench, h):
    w = 1920 if h == 1080 else 3840
    r = rows['BM_%s/%d/%d/real_time' % (bench, w, h)]
    return float(r['real_time']), r.get('bytes', '')
slower = 0
print('%-28s %10s %12s %8s' % ('operation', 'ours ms', 'magick ms', 'ratio'))
for key, bench in [('PngSave', 'PngSaveLevel9'), ('PngLoad', 'PngLoad'), ('BmpSave', 'BmpSave'), ('BmpLoad', 'BmpLoad')]:
    for h in (1080, 2160):
        t, _ = ours(bench, h)
        ref = max(im['%s_%d' % (key, h)], 1.0)
        print('%-28s %10.1f %12.0f %8.2f' % ('%s %d' % (key, h), t, ref, t / ref))
        slower += t > ref
for h in (1080, 2160):
    if im['VipsPngSave_%d' % h] > 0:
        t, _ = ours('PngSaveLevel9', h)
        ref = im['VipsPngSave_%d' % h]
        print('%-28s %10.1f %12s %8.2f' % ('PngSave %d beside vips' % h, t, '%.0f' % ref, t / ref))
print()
print('%-28s %10s %12s %10s' % ('PNG level 9 save', 'ms', 'bytes', 'size ratio'))
for h in (1080, 2160):
    tp, bp = ours('PngSaveLevel9', h)
    ts, bs = ours('PngSaveLevel9SingleStream', h)
    print('%-28s %10.1f %12.0f' % ('single stream %d' % h, ts, float(bs)))
    print('%-28s %10.1f %12.0f %10.4f' % ('parallel bands %d' % h, tp, float(bp), float(bp) / float(bs)))
sys.exit(1 if slower else 0)
PY
