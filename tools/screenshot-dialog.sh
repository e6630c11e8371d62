#!/usr/bin/env bash
# Takes the picture of the settings dialog shown in the README
# (docs/settings-dialog.png): the real plug-in opens its dialog under Wine on
# a virtual display with the Japanese locale and the IPA Gothic font, and
# ImageMagick captures the screen and crops it to the dialog. Not part of
# the tests. Builds in build/screenshot, with a Wine prefix of its own there.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
out="${1:-docs/settings-dialog.png}"

bash tools/ensure-packages.sh cmake ninja-build g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev imagemagick
source tools/wine-env.sh
wine_env_install

build="$repo/build/screenshot"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target dravello_plugin
i686-w64-mingw32-g++-posix -std=c++17 -O2 -Wall -Wextra -static -o "$build/screenshot-dialog-host.exe" \
  tools/screenshot-dialog-host.cpp tests/wine/unmanaged_test_windows.cpp -lgdi32

export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$build/wineprefix"
trap wine_env_stop EXIT
wine_env_start_display
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
# The dialog asks for "ＭＳ Ｐゴシック", a proportional Gothic; its IPA
# counterpart is IPAPGothic. Without this Wine falls back to the fixed-width
# IPAGothic, whose wider texts overrun their controls.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f >/dev/null 2>&1

shot="$build/screen.png"
coproc HOST { wine "$build/screenshot-dialog-host.exe" "$build/Dravello.spi" 2>&1; }
if ! read -r -t 120 geometry <&"${HOST[0]}"; then
  echo "the settings dialog did not show" >&2
  exit 1
fi
# Wine's console ends lines with a carriage return.
read -r x y width height <<<"${geometry//$'\r'/}"
# The screen catches up with what the dialog painted a moment later; capture
# until the swatch (14, 15 dialog units from the corner: well inside) shows
# its green, within a bound.
swatch_x=$((x + width / 9))
swatch_y=$((y + height / 5))
for attempt in $(seq 1 50); do
  import -window root "$shot"
  pixel=$(identify -format "%[pixel:p{$swatch_x,$swatch_y}]" "$shot")
  case "$pixel" in *"0,255,0"* | lime) break ;; esac
  sleep 0.2
done
mkdir -p "$(dirname "$out")"
import -window root -crop "${width}x${height}+${x}+${y}" +repage "$out"
echo done >&"${HOST[1]}"
wait "$HOST_PID" || true
echo "wrote $out (${width}x${height}, swatch pixel $pixel after $attempt captures)"
