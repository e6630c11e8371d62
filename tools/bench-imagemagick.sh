#!/usr/bin/env bash
# Benchmark of the converter's output files. Not part of the tests.
#   bash tools/bench-imagemagick.sh [repetitions]   (default 7)
# 1. A 4096 x 4096 picture of random 2-bit pixels converted to BMP and to PNG
#    by dravello and, from the same pixels as raw 2-bit grey, by ImageMagick:
#    the median time of each, their ratio, the file sizes, and a check that
#    both files show the same pixels.
# 2. Pictures of the sizes games use (bench/game_pictures.h): the size of
#    each PNG dravello writes against what `optipng -o7` makes of it, with
#    the default options, with --no-invert and with --png-transparency.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-7}"

bash tools/ensure-packages.sh cmake ninja-build g++ pkg-config libpng-dev libstb-dev googletest libgtest-dev \
  libbenchmark-dev imagemagick optipng
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_SANITIZE=OFF >/dev/null
cmake --build build/native --target dravello make_game_pictures >/dev/null
dravello="$PWD/build/native/cli/dravello"
make_game_pictures="$PWD/build/native/bench/make_game_pictures"
# The programs of Debian's imagemagick package, by their full names.
magick=/usr/bin/convert
compare=/usr/bin/compare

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

# Converts the random picture to one format with both programs, alternating
# runs, and prints the figures. Levels as stored (--no-invert) give the same
# greys ImageMagick gives.
compare_format() {
  local format="$1"
  local ours="$work/dravello.$format" theirs="$work/magick.$format"
  : >"$work/dravello.times"
  : >"$work/magick.times"
  for _ in $(seq "$runs"); do
    time_run "$ours" "$dravello" convert --no-invert "$work/picture.pgd" -o "$ours" >>"$work/dravello.times"
    time_run "$theirs" "$magick" -size 4096x4096 -depth 2 "gray:$work/pixels.gray" "$theirs" >>"$work/magick.times"
  done
  # Both must show the same picture, or the comparison means nothing.
  local differing
  differing=$("$compare" -metric AE "$ours" "$theirs" null: 2>&1 || true)
  awk -v d="$(median <"$work/dravello.times")" -v m="$(median <"$work/magick.times")" -v runs="$runs" \
    -v format="$format" -v dsize="$(stat -c %s "$ours")" -v msize="$(stat -c %s "$theirs")" \
    -v diff="$differing" 'BEGIN {
    printf "4096 x 4096 random 2-bit picture to %s, median of %d runs\n", toupper(format), runs
    printf "  dravello     %8.1f ms  %9d bytes\n", d / 1e6, dsize
    printf "  ImageMagick  %8.1f ms  %9d bytes\n", m / 1e6, msize
    printf "  time ImageMagick / dravello: %.2f; size dravello / ImageMagick: %.4f\n", m / d, dsize / msize
    printf "  pixels that differ between the two files: %s\n", diff
  }'
}

compare_format bmp
compare_format png

# Small pictures against optipng -o7, which tries every filter, zlib level,
# memory level and strategy on each file.
mkdir "$work/game"
"$make_game_pictures" "$work/game"
for options in "" "--no-invert" "--png-transparency"; do
  out="$work/out${options}"
  mkdir "$out" "$out/optipng"
  # shellcheck disable=SC2086  # the options are words
  "$dravello" convert --icons --sprites $options "$work/game" -o "$out" >/dev/null
  echo "Game pictures to PNG${options:+ with $options}: dravello's file against optipng -o7's"
  total_ours=0
  total_optipng=0
  worst=0
  for png in "$out"/*.png; do
    name=$(basename "$png")
    optipng -quiet -o7 -out "$out/optipng/$name" "$png"
    ours=$(stat -c %s "$png")
    theirs=$(stat -c %s "$out/optipng/$name")
    total_ours=$((total_ours + ours))
    total_optipng=$((total_optipng + theirs))
    worst=$(awk -v o="$ours" -v t="$theirs" -v w="$worst" 'BEGIN { r = (o / t - 1) * 100; print (r > w ? r : w) }')
    printf "  %-14s %6d %6d bytes  %+6.2f %%\n" "$name" "$ours" "$theirs" \
      "$(awk -v o="$ours" -v t="$theirs" 'BEGIN { print (o / t - 1) * 100 }')"
  done
  printf "  all            %6d %6d bytes  %+6.2f %%; largest excess %.2f %%\n" "$total_ours" "$total_optipng" \
    "$(awk -v o="$total_ours" -v t="$total_optipng" 'BEGIN { print (o / t - 1) * 100 }')" "$worst"
done
