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

make_screenshot 1920 1080 "$work/shot_1080.ppm"
make_screenshot 3840 2160 "$work/shot_2160.ppm"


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
