#!/usr/bin/env bash
# The main job: builds the 32-bit plug-in and the test host in build/win32,
# makes sample pictures of every kind (2-bit, masked 2-bit and 1-bit PGD, a
# PID icon, a PSP sprite) in out/samples/, and opens each one through the
# real Dravello.spi under Wine, as a Susie-compatible viewer does, into
# out/bmp/*.bmp. The 64-bit Dravello.sph (build/win64) opens them again with
# the 64-bit test host into out/bmp64/, which must match byte for byte. Icon
# and sprite recognition are switched on in the private Wine prefix for the
# run and put back as they were afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

bash tools/ensure-packages.sh cmake ninja-build g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev googletest
source tools/wine-env.sh
source tools/wine-bounded.sh
wine_env_install

# build_plugin FOLDER TOOLCHAIN: the plug-in, the test host and the sample maker.
build_plugin() {
  local build="$repo/build/$1"
  mkdir -p "$build"
  echo "Building the plug-in and the test host in $build"
  if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/$2.cmake" &&
    ninja -C "$build" dravello_plugin spihost make_samples; } >"$build/samples-build.log" 2>&1; then
    cat "$build/samples-build.log"
    exit 1
  fi
}
build_plugin win32 mingw-i686
build_plugin win64 mingw-x86_64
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

rm -rf out/samples out/bmp
mkdir -p out/samples out/bmp
echo "Sample pictures:"
wine_bounded "$build/testhost/make_samples.exe" out/samples | sed 's/^/  /'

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
