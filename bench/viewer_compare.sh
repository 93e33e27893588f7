#!/usr/bin/env bash
# The full-screen viewer from loading a 6000 x 4000 JPEG to its first painted fit view on
# 1920 x 1080 (`viewer_bench --first-view FILE`, a whole process) beside
# `convert in.jpg -resize 1920x1080 null:` on the same file. Target: not slower.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
need_tools convert
bench_build viewer_bench
bench=$build/bench/viewer_bench
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --make-input "$tmp/photo.jpg"
pair_header
pair "viewer 6000x4000 JPEG, fit view" --runs "${BLC_BENCH_RUNS:-7}" --peer ImageMagick --target wall:1.0 \
  -- convert "$tmp/photo.jpg" -resize 1920x1080 null: -- "$bench" --first-view "$tmp/photo.jpg"
