#!/bin/sh
# The archive host against the real plug-ins under Wine: every sample pack
# opens, its pictures come out as the same bitmaps spihost writes for the
# loose pictures, and every failure ends with its own exit status.
# Usage: check_packhost.sh PACKHOST.exe SPIHOST.exe MAKE_SAMPLES.exe ARCHIVE_PLUGIN IMAGE_PLUGIN
set -u
packhost=$1
spihost=$2
make_samples=$3
archive=$4
image=$5
scratch=$(mktemp -d)
failures=0
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect STATUS ARGS...: packhost ends with STATUS.
expect() {
  want=$1
  shift
  timeout 120 wine "$packhost" "$@" >"$scratch/out.txt" 2>&1
  got=$?
  if [ "$got" -ne "$want" ]; then
    fail "packhost $* ended with $got, expected $want"
    cat "$scratch/out.txt"
  fi
}

mkdir -p "$scratch/loose" "$scratch/packs"
timeout 120 wine "$make_samples" "$scratch/loose" "$scratch/packs" >/dev/null || fail "make_samples failed"
for picture in gradient masked mono; do
  timeout 120 wine "$spihost" --quiet "$image" "$scratch/loose/$picture.pgd" "$scratch/$picture.bmp" >/dev/null ||
    fail "spihost cannot open $picture.pgd"
done

for pack in pictures.par pictures.pva pictures.fpk; do
  mkdir -p "$scratch/$pack"
  expect 0 "$archive" "$image" "$scratch/packs/$pack" "$scratch/$pack"
  grep -q "5 entries, 0 failed" "$scratch/out.txt" || fail "$pack: not every entry came out"
  [ "$(grep -c 'skipped$' "$scratch/out.txt")" -eq 2 ] || fail "$pack: the icon and the sprite were not skipped"
  for picture in gradient masked mono; do
    cmp -s "$scratch/$pack/$picture.bmp" "$scratch/$picture.bmp" ||
      fail "$pack: $picture.bmp differs from the loose picture's"
  done
done

expect 11 "$archive" "$image" "$scratch/loose/gradient.pgd" "$scratch"
expect 11 "$archive" "$image" "$scratch/missing.par" "$scratch"
expect 10 "$image" "$archive" "$scratch/packs/pictures.par" "$scratch"
expect 10 "$scratch/missing.spi" "$image" "$scratch/packs/pictures.par" "$scratch"
expect 64 "$archive" "$image"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "packhost: every check passed"
