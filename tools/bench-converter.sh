#!/usr/bin/env bash
# Usage: bash tools/bench-converter.sh [REVISION] [RUNS]
# Times the converter per picture on a sample pack (30 game pictures in a
# PAR, LZSS and zlib entries in turn) against the converter of REVISION,
# built beside it from the same tree's history and timed in the same run,
# the two taking turns. REVISION defaults to the last commit before the
# converter decoded in memory. Prints the median of RUNS (default 21) runs
# of each, per picture, and checks that both wrote the same files.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
source tools/build-env.sh
bash tools/ensure-packages.sh "${native_packages[@]}" git

first=$(git log --diff-filter=A --format=%H -- formats/picture_decoder.h | tail -n 1)
revision="${1:-$first^}"
runs="${2:-21}"

cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_SANITIZE=OFF >/dev/null
ninja -C build/native dravello make_game_pictures >/dev/null
old="$repo/build/bench-converter/old"
rm -rf "$old"
mkdir -p "$old/src"
git archive "$revision" | tar -x -C "$old/src"
cmake -S "$old/src" -B "$old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_NATIVE_PARTS=cli >/dev/null
ninja -C "$old/build" dravello >/dev/null

work="$repo/build/bench-converter"
pack="$work/game.par"
build/native/bench/make_game_pictures --pack "$pack"
pictures=$(build/native/cli/dravello info "$pack" --icons --sprites | grep -c ", PGD\|, sprite\|, icon" || true)

# one PROGRAM FOLDER: nanoseconds of one conversion of the pack into FOLDER.
one() {
  rm -rf "$2"
  local start end
  start=$(date +%s%N)
  "$1" convert "$pack" --icons --sprites -o "$2/" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $((end - start))
}
new_times=()
old_times=()
for ((i = 0; i < runs; i++)); do
  new_times+=("$(one "$repo/build/native/cli/dravello" "$work/out-new")")
  old_times+=("$(one "$old/build/cli/dravello" "$work/out-old")")
done
diff -r "$work/out-new" "$work/out-old" >/dev/null || { echo "the two converters wrote different files" >&2; exit 1; }

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
new_median=$(median "${new_times[@]}")
old_median=$(median "${old_times[@]}")
awk -v n="$new_median" -v o="$old_median" -v p="$pictures" -v r="$runs" -v rev="$(git rev-parse --short "$revision")" 'BEGIN {
  printf "converter on %d pictures of a PAR pack, median of %d runs:\n", p, r
  printf "  this tree:       %8.1f ms the pack, %6.0f us a picture\n", n / 1e6, n / 1e3 / p
  printf "  commit %s:  %8.1f ms the pack, %6.0f us a picture\n", rev, o / 1e6, o / 1e3 / p
  printf "  ratio: %.2f\n", n / o
}'
