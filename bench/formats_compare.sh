#!/usr/bin/env bash
# Our PNG and BMP save and load of screenshot-like pictures (1920 x 1080 and 3840 x 2160,
# real rendered text, panels and a photo area), each side a whole process on the same files
# (ours: formats_bench --file copy IN OUT, through the image I/O component). The PNG save
# (zlib level 9, no row filter: the capture default) is set beside vips with the same
# settings (ImageMagick ignores the filter choice, so it is no like-for-like peer there);
# loads and BMP beside ImageMagick. Also our parallel-band PNG save beside our
# single-stream one, both in memory: time and size.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert vips
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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


ours=("$build/bench/formats_bench" --file copy)
pair_header
for h in 1080 2160; do
  in=$work/shot_$h.ppm
  vips pngsave "$in" "$work/vips_$h.png" --compression 9 --filter none
  "${ours[@]}" "$in" "$work/ours_$h.png"
  convert "$in" "BMP3:$work/in_$h.bmp"
  note="file $(stat -c %s "$work/ours_$h.png") B, vips $(stat -c %s "$work/vips_$h.png") B"
  pair "PNG save level 9 $h" --peer vips --note "$note" \
    -- vips pngsave "$in" "$work/vips.png" --compression 9 --filter none -- "${ours[@]}" "$in" "$work/ours.png"
  pair "PNG load $h" --peer ImageMagick --target wall:1.0 -- convert "$work/vips_$h.png" null: \
    -- "${ours[@]}" "$work/vips_$h.png" /dev/null
  pair "BMP save $h" --peer ImageMagick --target wall:1.0 -- convert "$in" "BMP3:$work/im.bmp" \
    -- "${ours[@]}" "$in" "$work/ours.bmp"
  pair "BMP load $h" --peer ImageMagick --target wall:1.0 -- convert "$work/in_$h.bmp" null: \
    -- "${ours[@]}" "$work/in_$h.bmp" /dev/null
done

# Parallel bands against one zlib stream, both ours in memory (time and size).
BLC_FORMATS_BENCH_INPUT_1080=$work/shot_1080.ppm BLC_FORMATS_BENCH_INPUT_2160=$work/shot_2160.ppm \
  "$build/bench/formats_bench" --benchmark_filter='PngSaveLevel9' --benchmark_format=csv --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true 2>/dev/null >"$work/ours.csv"
for h in 1080 2160; do
  w=$((h * 16 / 9))
  rows=$(python3 - "$work/ours.csv" "$w" "$h" <<'PY'
import csv, sys
w, h = sys.argv[2], sys.argv[3]
rows = {}
with open(sys.argv[1]) as f:
    for r in csv.DictReader(l for l in f if l.startswith('"') or l.startswith('name')):
        rows[r['name']] = r
def get(b):
    r = rows['BM_%s/%s/%s/process_time/real_time_median' % (b, w, h)]
    return r['real_time'], r['cpu_time'], r.get('bytes', '0')
p, s = get('PngSaveLevel9'), get('PngSaveLevel9SingleStream')
print(p[0], s[0], p[1], s[1], '%.4f' % (float(p[2]) / float(s[2])))
PY
)
  read -r pw sw pc sc size <<<"$rows"
  pair_values "PNG bands vs 1 stream $h (mem)" "$pw" "$sw" "$pc" "$sc" --peer "ours 1-str" --note "size ratio $size"
done
