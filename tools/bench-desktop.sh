#!/usr/bin/env bash
# The desktop parts' benchmarks, from the build in build/desktop (nothing is
# installed):
# - dravello-thumbnailer's time per file on the samples and packs against
#   the start of a static program that only opens its input, the least a
#   thumbnailer can take, in turns in the same run, at the two sizes GNOME
#   asks for (128 and 256 pixels); the aim is at most 2x;
# - the gdk-pixbuf loader's time per picture against gdk-pixbuf's own PNG
#   loader on the converter's PNG of the same picture, through a loaders
#   cache of the build's own and a MIME database of the system's types and
#   ours.
# Usage: bench-desktop.sh [--brief]   (--brief: a few rounds, to show it works)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
rounds=200
[ "${1:-}" = "--brief" ] && rounds=20

source tools/build-env.sh
bash tools/ensure-packages.sh "${deb_packages[@]}" python3 python3-gi gir1.2-gdkpixbuf-2.0 shared-mime-info
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build/desktop -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_DESKTOP=ON -DBUILD_TESTING=OFF \
  -DDRAVELLO_NATIVE_PARTS=cli >/dev/null
ninja -C build/desktop -j "$jobs" make_samples_native dravello dravello-thumbnailer pixbufloader-pece \
  thumbnailer_benchmark open_only >/dev/null

work="$repo/build/desktop-bench"
rm -rf "$work"
mkdir -p "$work/files/packs" "$work/png"
build/desktop/tests/desktop/make_samples "$work/files" "$work/files/packs" >/dev/null
build/desktop/cli/dravello convert -q --png-transparency --icons --sprites -o "$work/png" "$work"/files/*.p??

echo "--- dravello-thumbnailer per file, against a static program that only opens its input"
for side in 128 256; do
  echo "size $side:"
  build/desktop/bench/desktop/thumbnailer_benchmark build/desktop/bench/desktop/open_only "$side" "$rounds" \
    "$work/thumbnail.png" build/desktop/desktop/thumbnailer/dravello-thumbnailer -- "$work"/files/*.p?? \
    "$work"/files/packs/* | sed 's/^/  /'
done

echo "--- the gdk-pixbuf loader per picture, against gdk-pixbuf's PNG loader on the converter's PNG"
# One MIME database of the system's types and ours, used alone, as it is
# once the packages are installed: beside the system's database, a second
# one made of our types alone made every PGD four times slower to open.
mkdir -p "$work/mime/mime/packages"
cp /usr/share/mime/packages/*.xml "$work/mime/mime/packages/"
cp desktop/mime/dravello.xml "$work/mime/mime/packages/"  # over an installed copy
update-mime-database "$work/mime/mime" >/dev/null 2>&1
query=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)
"$query" "$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)"/*.so \
  "$repo/build/desktop/desktop/gdk_pixbuf/libpixbufloader-pece.so" >"$work/loaders.cache"
pairs=()
for picture in "$work"/files/*.p??; do
  name=$(basename "$picture")
  pairs+=("$picture:$work/png/${name%.*}.png")
done
GDK_PIXBUF_MODULE_FILE="$work/loaders.cache" XDG_DATA_DIRS="$work/mime" \
  /usr/bin/python3 bench/desktop/pixbuf_benchmark.py "$rounds" "${pairs[@]}" | sed 's/^/  /'
