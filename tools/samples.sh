#!/usr/bin/env bash
# The main job: builds the 32-bit plug-in and the test host in build/win32,
# makes sample pictures of every kind (2-bit, masked 2-bit and 1-bit PGD, a
# PID icon, a PSP sprite) in out/samples/, and opens each one through the
# real Dravello.spi under Wine, as a Susie-compatible viewer does, into
# out/bmp/*.bmp. The 64-bit Dravello.sph (build/win64) opens them again with
# the 64-bit test host into out/bmp64/, which must match byte for byte. Icon
# and sprite recognition are switched on in the private Wine prefix for the
# run and put back as they were afterwards.
#
# Packs of every kind holding the same pictures (a PAR with LZSS and zlib
# entries, a PVA, a plain FPK) land in out/packs/; the archive host opens each
# through DravelloPack.spi and the pictures in it through Dravello.spi, as a
# viewer shows an archive, into out/pack-bmp/PACK/ (and with the 64-bit
# plug-ins into out/pack-bmp64/PACK/). Every bitmap must match the one of the
# same picture opened loose, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

source tools/build-env.sh
bash tools/ensure-packages.sh "${windows_packages[@]}"
source tools/wine-env.sh
source tools/wine-bounded.sh
wine_env_install

# build_plugin FOLDER TOOLCHAIN: the plug-in, the test host and the sample maker.
build_plugin() {
  local build="$repo/build/$1"
  mkdir -p "$build"
  echo "Building the plug-in and the test host in $build"
  if ! { configure_windows_build "$build" "$2" &&
    ninja -C "$build" dravello_plugin dravello_pack_plugin spihost packhost make_samples; } >"$build/samples-build.log" 2>&1; then
    cat "$build/samples-build.log"
    exit 1
  fi
}
for entry in "${windows_builds[@]}"; do build_plugin "${entry%%:*}" "${entry#*:}"; done
build="$repo/build/win32"
plugin="$build/Dravello.spi"
spihost="$build/testhost/spihost.exe"

key='HKCU\Software\Larkmoor\Susie\Plug-in\Dravello'
previous_levels=""
finish() {
  if [ -n "${WINEPREFIX:-}" ]; then
    if [ -n "$previous_levels" ]; then
      wine_bounded reg add "$key" /v BL /t REG_DWORD /d "$previous_levels" /f >/dev/null 2>&1 || true
    else
      wine_bounded reg delete "$key" /v BL /f >/dev/null 2>&1 || true
    fi
  fi
  wine_env_stop
}
trap finish EXIT
wine_env_start_bounded

rm -rf out/samples out/bmp out/packs
mkdir -p out/samples out/bmp out/packs
echo "Sample pictures and packs:"
wine_bounded "$build/testhost/make_samples.exe" out/samples out/packs | sed 's/^/  /'

# Icons and sprites carry no identifying bytes; recognition of them is off
# until the settings switch it on ("BL": bit 0 inversion, 1 icons, 2 sprites).
previous_levels=$(wine_bounded reg query "$key" /v BL 2>/dev/null | grep -o '0x[0-9a-fA-F]*' | head -n 1 || true)
wine_bounded reg add "$key" /v BL /t REG_DWORD /d 7 /f >/dev/null 2>&1

echo "The plug-in's information:"
wine_bounded "$spihost" --info "$plugin" | sed 's/^/  /'
echo "Opened through $plugin:"
failed=0
for sample in out/samples/*; do
  name=$(basename "$sample")
  if ! wine_bounded "$spihost" --quiet "$plugin" "$sample" "out/bmp/${name%.*}.bmp" | sed 's/^/  /'; then
    failed=$((failed + 1))
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "$failed samples could not be opened" >&2
  exit 1
fi
echo "Done: $(ls out/bmp | wc -l) bitmaps in out/bmp/"

# The same pictures through the 64-bit plug-in and host.
rm -rf out/bmp64
mkdir -p out/bmp64
echo "Opened through $repo/build/win64/Dravello.sph:"
for sample in out/samples/*; do
  name=$(basename "$sample")
  bmp="${name%.*}.bmp"
  if ! wine_bounded "$repo/build/win64/testhost/spihost.exe" --quiet "$repo/build/win64/Dravello.sph" "$sample" \
    "out/bmp64/$bmp" | sed 's/^/  /' || ! cmp -s "out/bmp/$bmp" "out/bmp64/$bmp"; then
    echo "  $bmp differs from the 32-bit plug-in's" >&2
    failed=$((failed + 1))
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "$failed samples came out differently from the 64-bit plug-in" >&2
  exit 1
fi
echo "Done: $(ls out/bmp64 | wc -l) bitmaps in out/bmp64/, the same as the 32-bit ones"

# open_packs BUILD ARCHIVE_PLUGIN IMAGE_PLUGIN OUTPUT: every sample pack through
# the archive host into OUTPUT/PACK/; each bitmap must equal the loose one.
open_packs() {
  local packhost="$repo/build/$1/testhost/packhost.exe" output=$4
  rm -rf "$output"
  echo "Packs opened through $2 and $3:"
  for pack in out/packs/*; do
    local name
    name=$(basename "$pack")
    mkdir -p "$output/$name"
    if ! wine_bounded "$packhost" "$2" "$3" "$pack" "$output/$name" | sed 's/^/  /'; then
      echo "  $name could not be opened" >&2
      failed=$((failed + 1))
      continue
    fi
    local opened=0
    for bmp in "$output/$name"/*.bmp; do
      [ -e "$bmp" ] || continue
      opened=$((opened + 1))
      if ! cmp -s "$bmp" "out/bmp/$(basename "$bmp")"; then
        echo "  $name: $(basename "$bmp") differs from the picture opened loose" >&2
        failed=$((failed + 1))
      fi
    done
    if [ "$opened" -eq 0 ]; then
      echo "  $name: no picture came out" >&2
      failed=$((failed + 1))
    fi
  done
}
open_packs win32 "$build/DravelloPack.spi" "$plugin" out/pack-bmp
open_packs win64 "$repo/build/win64/DravelloPack.sph" "$repo/build/win64/Dravello.sph" out/pack-bmp64
if [ "$failed" -ne 0 ]; then
  echo "$failed pack checks failed" >&2
  exit 1
fi
echo "Done: $(find out/pack-bmp out/pack-bmp64 -name '*.bmp' | wc -l) bitmaps from the packs, each the same as the loose one"
