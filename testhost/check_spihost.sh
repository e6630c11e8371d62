#!/bin/sh
# The test host against the real plug-in under Wine: every sample opens from
# the file and (for PGD pictures) from memory with the same result, the .bmp
# files are laid out as a viewer writes them, and every failure ends with its
# own exit status.
# Usage: check_spihost.sh SPIHOST.exe MAKE_SAMPLES.exe PLUGIN.spi
set -u
spihost=$1
make_samples=$2
plugin=$3
key='HKCU\Software\Larkmoor\Susie\Plug-in\Dravello'
scratch=$(mktemp -d)
failures=0

cleanup() {
  timeout 60 wine reg delete "$key" /f >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

host() {
  timeout 120 wine "$spihost" "$@" >"$scratch/out.txt" 2>&1
}

# expect STATUS ARGS...: spihost ends with STATUS.
expect() {
  want=$1
  shift
  host "$@"
  got=$?
  if [ "$got" -ne "$want" ]; then
    fail "spihost $* ended with $got, expected $want"
    cat "$scratch/out.txt"
  fi
}

# Little-endian 32-bit number at OFFSET of FILE.
le32() {
  od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '
}

check_bmp() {
  bmp=$1
  width=$2
  height=$3
  [ "$(head -c 2 "$bmp")" = "BM" ] || fail "$bmp does not start with BM"
  size=$(wc -c <"$bmp")
  [ "$size" -eq $((14 + 40 + 1024 + width * height)) ] || fail "$bmp holds $size bytes"
  [ "$(le32 "$bmp" 2)" -eq "$size" ] || fail "$bmp: the file header gives the size $(le32 "$bmp" 2)"
  [ "$(le32 "$bmp" 10)" -eq 1078 ] || fail "$bmp: the pixels are said to start at $(le32 "$bmp" 10)"
  [ "$(le32 "$bmp" 18)" -eq "$width" ] || fail "$bmp: width $(le32 "$bmp" 18)"
  [ "$(le32 "$bmp" 22)" -eq "$height" ] || fail "$bmp: height $(le32 "$bmp" 22)"
}

timeout 120 wine "$make_samples" "$scratch" >/dev/null || fail "make_samples failed"
timeout 60 wine reg add "$key" /v BL /t REG_DWORD /d 7 /f >/dev/null 2>&1 || fail "cannot set the registry"

for sample in gradient:128:88 masked:96:64 mono:128:88; do
  name=${sample%%:*}
  dims=${sample#*:}
  expect 0 "$plugin" "$scratch/$name.pgd" "$scratch/$name-file.bmp"
  expect 0 --memory "$plugin" "$scratch/$name.pgd" "$scratch/$name-memory.bmp"
  check_bmp "$scratch/$name-file.bmp" "${dims%:*}" "${dims#*:}"
  cmp -s "$scratch/$name-file.bmp" "$scratch/$name-memory.bmp" || fail "$name: file and memory input differ"
done
expect 0 "$plugin" "$scratch/icon.pid" "$scratch/icon.bmp"
check_bmp "$scratch/icon.bmp" 32 32
expect 0 "$plugin" "$scratch/sprite.psp" "$scratch/sprite.bmp"
check_bmp "$scratch/sprite.bmp" 64 8
# Icons and sprites are known by the file's size, which memory input lacks.
expect 2 --memory "$plugin" "$scratch/icon.pid" "$scratch/none.bmp"
expect 2 --memory "$plugin" "$scratch/sprite.psp" "$scratch/none.bmp"

expect 1 --stop-at 0 "$plugin" "$scratch/gradient.pgd" "$scratch/none.bmp"
grep -q "after 1 progress calls" "$scratch/out.txt" || fail "stopping after the top row took more than one call"
expect 1 --memory --stop-at 40 "$plugin" "$scratch/mono.pgd"
: >"$scratch/empty.psp"
expect 2 "$plugin" "$scratch/empty.psp" "$scratch/none.bmp"
printf 'not a picture' >"$scratch/text.pgd"
expect 3 "$plugin" "$scratch/text.pgd" "$scratch/none.bmp"
expect 11 "$plugin" "$scratch/missing.pgd" "$scratch/none.bmp"
expect 10 "$scratch/missing.spi" "$scratch/gradient.pgd"
expect 64 --unknown "$plugin" "$scratch/gradient.pgd"
[ -e "$scratch/none.bmp" ] && fail "a failed opening wrote a bitmap"

# With the settings gone, icons are no longer looked for.
timeout 60 wine reg delete "$key" /f >/dev/null 2>&1
expect 3 "$plugin" "$scratch/icon.pid" "$scratch/none.bmp"
expect 0 --info "$plugin"
grep -q '^info 2 (6 bytes): \*\.PGD;' "$scratch/out.txt" || fail "the extension filter is not *.PGD; alone"

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "spihost: every check passed"
