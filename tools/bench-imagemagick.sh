#!/usr/bin/env bash
# Benchmark of the converter's output files. Not part of the tests.
#   bash tools/bench-imagemagick.sh [RUNS [REVISION]]   (default 7 runs)
# 1. The three 4096 x 4096 pictures of bench/game_pictures.h (random levels;
#    a dithered photograph with 3 % of its pixels transparent; a tiled
#    field), each converted to PNG by dravello and, from the BMP dravello
#    writes of it, by ImageMagick; the plain 2-bit ones also by ImageMagick
#    from their levels as raw 2-bit grey. The programs take turns, RUNS
#    times; printed are the median and the spread of each one's times, the
#    file sizes, their ratios to dravello's, and a check that every file
#    shows the same pixels. The random picture is also converted to BMP by
#    both.
# 2. Pictures of the sizes games use (bench/game_pictures.h) and the sample
#    pictures: the size of each PNG dravello writes against what
#    `optipng -o7` makes of it, with the default options, with --no-invert
#    and with --png-transparency.
# With REVISION, the converter of that commit is built beside this one (in
# build/bench-imagemagick/) and takes its turn in the first measure too, and its small
# files are listed beside this tree's.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
runs="${1:-7}"
revision="${2:-}"

source tools/build-env.sh
bash tools/ensure-packages.sh "${native_packages[@]}" imagemagick optipng git
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_SANITIZE=OFF >/dev/null
cmake --build build/native --target dravello make_game_pictures >/dev/null
dravello="$repo/build/native/cli/dravello"
make_game_pictures="$repo/build/native/bench/make_game_pictures"
# The programs of Debian's imagemagick package, by their full names.
magick=/usr/bin/convert
compare=/usr/bin/compare

old=""
if [ -n "$revision" ]; then
  old_tree="$repo/build/bench-imagemagick"
  rm -rf "$old_tree"
  mkdir -p "$old_tree/src"
  git archive "$revision" | tar -x -C "$old_tree/src"
  cmake -S "$old_tree/src" -B "$old_tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDRAVELLO_NATIVE_PARTS=cli >/dev/null
  ninja -C "$old_tree/build" dravello >/dev/null
  old="$old_tree/build/cli/dravello"
  old_name="commit $(git rev-parse --short "$revision")"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
# Median and spread (lowest to highest) of nanosecond times, in ms.
summary() { sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.1f %.1f %.1f\n", m / 1e6, v[1] / 1e6, v[NR] / 1e6 }'; }

# Times one run of a command into the file NAME.times, in nanoseconds; the
# output file goes first and is removed before the run.
time_run() {
  local name="$1" output="$2"
  shift 2
  rm -f "$output"
  local start end
  start=$(now)
  "$@" >/dev/null 2>>"$work/messages"
  end=$(now)
  echo $((end - start)) >>"$work/$name.times"
}

# The contenders of one picture, one per line: NAME|OUTPUT|COMMAND... Levels
# as stored (--no-invert) give the greys ImageMagick gives.
contenders() {
  local picture="$1" format="$2" plain="$3"
  local input="$work/large/$picture.pgd"
  echo "dravello|$work/dravello.$format|$dravello convert --no-invert $input -o $work/dravello.$format"
  [ -n "$old" ] && echo "$old_name|$work/old.$format|$old convert --no-invert $input -o $work/old.$format"
  echo "ImageMagick from BMP|$work/magick.$format|$magick $work/$picture.bmp $work/magick.$format"
  if [ "$plain" = plain ]; then
    echo "ImageMagick from grey|$work/grey.$format|$magick -size 4096x4096 -depth 2 gray:$work/$picture.gray" \
      "$work/grey.$format"
  fi
}

# Converts one picture to one format with every contender, in turns, and
# prints the figures against dravello's.
compare_picture() {
  local picture="$1" format="$2" plain="$3" title="$4"
  local lines
  mapfile -t lines < <(contenders "$picture" "$format" "$plain")
  rm -f "$work"/*.times
  for _ in $(seq "$runs"); do
    local i
    for i in "${!lines[@]}"; do
      IFS='|' read -r _ output command <<<"${lines[$i]}"
      # shellcheck disable=SC2086  # the command is words
      time_run "$i" "$output" $command
    done
  done
  echo "$title to ${format^^}, $runs runs in turns: median ms (lowest-highest), bytes, against dravello"
  local ours_ms="" ours_size=""
  for i in "${!lines[@]}"; do
    IFS='|' read -r name output _ <<<"${lines[$i]}"
    read -r ms low high < <(summary <"$work/$i.times")
    local size
    size=$(stat -c %s "$output")
    if [ -z "$ours_ms" ]; then
      ours_ms="$ms"
      ours_size="$size"
    fi
    local differing
    differing=$("$compare" -metric AE "$output" "$work/dravello.$format" null: 2>&1 || true)
    awk -v n="$name" -v ms="$ms" -v lo="$low" -v hi="$high" -v s="$size" -v om="$ours_ms" -v os="$ours_size" \
      -v d="$differing" 'BEGIN {
      printf "  %-22s %8.1f ms (%7.1f-%7.1f) %9d bytes  time x%.2f  size x%.4f  pixels differing: %s\n",
        n, ms, lo, hi, s, ms / om, s / os, d }'
  done
}

mkdir "$work/large"
"$make_game_pictures" --large "$work/large"
for picture in random photo field; do
  "$dravello" convert -q --no-invert "$work/large/$picture.pgd" -o "$work/$picture.bmp"
  # The PGD's pixel data: four pixels a byte, leftmost in the high bits,
  # rows from the top, which is raw 2-bit grey.
  head -c $((20 + 4096 * 4096 / 4)) "$work/large/$picture.pgd" | tail -c $((4096 * 4096 / 4)) >"$work/$picture.gray"
done
compare_picture random bmp plain "4096 x 4096 random levels"
compare_picture random png plain "4096 x 4096 random levels"
compare_picture photo png masked "4096 x 4096 dithered photograph, 3 % transparent"
compare_picture field png plain "4096 x 4096 tiled field"

# Small pictures against optipng -o7, which tries every filter, zlib level,
# memory level and strategy on each file.
mkdir "$work/game"
"$make_game_pictures" "$work/game"
for options in "" "--no-invert" "--png-transparency"; do
  out="$work/out${options}"
  mkdir -p "$out/optipng" "$out/old"
  # shellcheck disable=SC2086  # the options are words
  "$dravello" convert --icons --sprites $options "$work/game" -o "$out" >/dev/null
  # shellcheck disable=SC2086
  [ -n "$old" ] && "$old" convert --icons --sprites $options "$work/game" -o "$out/old" >/dev/null
  echo "Small pictures to PNG${options:+ with $options}: dravello's file against optipng -o7's${old:+ (and that of $old_name)}"
  total_ours=0
  total_optipng=0
  total_old=0
  worst=0
  for png in "$out"/*.png; do
    name=$(basename "$png")
    optipng -quiet -o7 -out "$out/optipng/$name" "$png"
    ours=$(stat -c %s "$png")
    theirs=$(stat -c %s "$out/optipng/$name")
    total_ours=$((total_ours + ours))
    total_optipng=$((total_optipng + theirs))
    worst=$(awk -v o="$ours" -v t="$theirs" -v w="$worst" 'BEGIN { r = (o / t - 1) * 100; print (r > w ? r : w) }')
    earlier=""
    if [ -n "$old" ]; then
      earlier=$(stat -c %s "$out/old/$name")
      total_old=$((total_old + earlier))
    fi
    printf "  %-20s %6d %6d bytes  %+6.2f %%  %s\n" "$name" "$ours" "$theirs" \
      "$(awk -v o="$ours" -v t="$theirs" 'BEGIN { print (o / t - 1) * 100 }')" "$earlier"
  done
  printf "  all                  %6d %6d bytes  %+6.2f %%  %s; largest excess %.2f %%\n" "$total_ours" \
    "$total_optipng" "$(awk -v o="$total_ours" -v t="$total_optipng" 'BEGIN { print (o / t - 1) * 100 }')" \
    "${old:+$total_old}" "$worst"
done
