#!/usr/bin/env bash
# Benchmark: a 4096 x 4096 2-bit picture converted to BMP by dravello and,
# from the same pixels as raw 2-bit grey, by ImageMagick. Prints the median
# time of each and their ratio. Not part of the tests.
#   bash tools/bench-imagemagick.sh [repetitions]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-15}"

bash tools/ensure-packages.sh cmake ninja-build g++ pkg-config libpng-dev imagemagick
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_SANITIZE=OFF >/dev/null
cmake --build build/native --target dravello >/dev/null
dravello="$PWD/build/native/cli/dravello"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 4096 x 4096 pixels of 2 bits: 4 MiB of pixel data, four pixels a byte,
# leftmost in the high bits, rows from the top (what both programs read).
head -c $((4096 * 4096 / 4)) /dev/urandom >"$work/pixels.gray"
# PGD header: magic, file size 20 + 4194304, depth 2, no mask, 4096 x 4096,
# two unused bytes, a non-zero word.
printf '\x50\x4d\x42\x50\x14\x00\x40\x00\x02\x00\x00\x10\x00\x10\x00\x00\x01\x00\x00\x00' >"$work/picture.pgd"
cat "$work/pixels.gray" >>"$work/picture.pgd"

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Time one run of a command, in nanoseconds; the output file goes first.
time_run() {
  local output="$1"
  shift
  rm -f "$output"
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  echo $((end - start))
}

# Levels as stored (--no-invert) give the same greys ImageMagick gives.
dravello_bmp="$work/dravello.bmp"
magick_bmp="$work/magick.bmp"
: >"$work/dravello.times"
: >"$work/magick.times"
for _ in $(seq "$runs"); do
  time_run "$dravello_bmp" "$dravello" convert --no-invert "$work/picture.pgd" -o "$dravello_bmp" >>"$work/dravello.times"
  time_run "$magick_bmp" convert -size 4096x4096 -depth 2 "gray:$work/pixels.gray" "$magick_bmp" >>"$work/magick.times"
done

# Both must show the same picture, or the comparison means nothing.
differing=$(compare -metric AE "$dravello_bmp" "$magick_bmp" null: 2>&1 || true)

dravello_ns=$(median <"$work/dravello.times")
magick_ns=$(median <"$work/magick.times")
awk -v d="$dravello_ns" -v m="$magick_ns" -v runs="$runs" -v diff="$differing" 'BEGIN {
  printf "4096 x 4096 2-bit picture to BMP, median of %d runs\n", runs
  printf "  dravello     %8.1f ms\n", d / 1e6
  printf "  ImageMagick  %8.1f ms\n", m / 1e6
  printf "  ratio ImageMagick / dravello: %.2f\n", m / d
  printf "  pixels that differ between the two BMPs: %s\n", diff
}'
