#!/usr/bin/env bash
# The desktop stage: builds the Debian packages (tools/deb.sh), installs
# them into this machine with apt, and checks them through the desktop's
# real clients over one table of the samples, the packs and damaged and
# foreign inputs (tests/desktop/desktop_clients.py): the file types from GIO,
# xdg-mime and Qt, the pictures through GdkPixbuf and a Qt 5 and a Qt 6
# program with QImageReader, thumbnails from GNOME's thumbnail factory in its
# bubblewrap sandbox. The viewer dravello-viewer is tried twice under Xvfb
# (tests/desktop/viewer_windows.py): from the build tree before the
# packages are installed, then through `gio open` as the installed default
# application of the six types. Then lintian on the packages, the
# benchmarks once briefly, and at the end the packages are removed again,
# and nothing of theirs may be left, nor a default application of ours.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
started=$(date +%s)

source tools/build-env.sh
bash tools/ensure-packages.sh "${deb_packages[@]}" "${desktop_client_packages[@]}" git
work="$repo/build/desktop-stage"
rm -rf "$work"
mkdir -p "$work"

echo "--- Debian packages"
bash tools/deb.sh "$work/deb"
packages=(dravello dravello-gdk-pixbuf qt5-image-formats-plugin-dravello qt6-image-formats-plugin-dravello
  dravello-viewer)

echo "--- test programs"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build/desktop -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_DESKTOP=ON -DDRAVELLO_VIEWER=ON -DBUILD_TESTING=OFF \
  -DDRAVELLO_NATIVE_PARTS=cli >/dev/null
ninja -C build/desktop -j "$jobs" make_samples_native qt5_read qt6_read thumbnailer_benchmark open_only \
  dravello-thumbnailer dravello dravello-viewer viewer_words_check >/dev/null

# The inputs: the main job's samples and packs, and what a user's folder
# holds besides.
files="$work/files"
mkdir -p "$files/packs"
build/desktop/tests/desktop/make_samples "$files" "$files/packs" >/dev/null
mv "$files/packs"/* "$files/" && rmdir "$files/packs"
cp "$files/pictures.pva" "$files/game.dat"
head -c 1000 "$files/gradient.pgd" >"$files/cut.pgd"
cp "$files/gradient.pgd" "$files/wide.pgd"
printf '\x0c\x00' | dd of="$files/wide.pgd" bs=1 seek=10 conv=notrunc status=none
head -c 25 "$files/sprite.psp" >"$files/odd.psp"
head -c 40 "$files/pictures.par" >"$files/broken.par"
echo 4242 >"$files/process.pid"
printf 'Title screen: gradient, then the mask.\n' >"$files/notes.pgd"
cp docs/example.png "$files/"
# For the viewer: a sprite known by its size alone, 20 bytes declaring
# 32760 x 32767 pixels, and a pack with a damaged picture and an entry that
# is no picture beside a good one.
cp "$files/sprite.psp" "$files/sprite.bin"
printf '\x50\x4d\x42\x50\x14\x00\x00\x00\x02\x01\xf8\x7f\xff\x7f\x01\x01\x01\x00\x00\x00' >"$files/hostile.pgd"
mkdir "$work/mixed"
cp "$files/gradient.pgd" "$files/cut.pgd" "$work/mixed/"
echo "read me" >"$work/mixed/readme.txt"
build/desktop/cli/dravello pack -q "$work/mixed"/{gradient.pgd,readme.txt,cut.pgd} -o "$files/mixed.par"
# An FPK of 4 KB on the disk whose one stored entry claims 1 GiB: nothing to
# read, no room to take.
{ printf 'KAPF\x01\x00\x00\x00big.pgd\x00\x00\x00\x00\x00\x00\x00\x00\x00'; printf '\x20\x00\x00\x00\x00\x00\x00\x40'; } \
  >"$files/sparse.fpk"
truncate -s $((32 + (1 << 30))) "$files/sparse.fpk"

# The viewer from the build tree, as the build folder lays out its data.
viewer_tests() {
  local status=0
  xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session /usr/bin/python3 tests/desktop/viewer_windows.py "$@" \
    >"$work/viewer-tests.log" 2>&1 || status=$?
  grep -v -e '^dbus-daemon' -e 'SpiRegistry daemon' -e 'dbind-WARNING' -e '^$' "$work/viewer-tests.log" || true
  [ "$status" -eq 0 ] || echo "FAIL: the viewer's tests ended with status $status"
  return "$status"
}
echo "--- the viewer in the build tree"
failed=0
viewer_prefix="$repo/build/desktop/desktop/viewer"
# Its words: the converter's, and each in the Japanese catalogue (LANGUAGE
# is heard under any locale but C's).
for language in en ja; do
  LC_ALL=C.UTF-8 LANGUAGE=$language "$viewer_prefix/bin/viewer_words_check" | sed "s/^/$language: /" || failed=1
done
GSETTINGS_SCHEMA_DIR="$viewer_prefix/share/glib-2.0/schemas" XDG_DATA_DIRS="$viewer_prefix/share:/usr/share" \
  viewer_tests "$files" "$repo/build/desktop/cli/dravello" --program "$viewer_prefix/bin/dravello-viewer" || failed=1

installed=0
finish() {
  if [ "$installed" -eq 1 ]; then
    echo "--- removing the packages"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -q "${packages[@]}" >/dev/null
  fi
}
trap finish EXIT

echo "--- installing the packages"
# These packages only: the GIMP plug-in's is the gimp stage's.
debs=()
for package in "${packages[@]}"; do debs+=("$work/deb/${package}_"*.deb); done
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
  "${debs[@]}" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
installed=1
for package in "${packages[@]}"; do dpkg-query -L "$package"; done | sort -u >"$work/package-files.txt"

# The converter's pixels, which every client must give: its PNG of each
# picture with the transparent pixels transparent.
converted="$work/converted"
mkdir -p "$converted"
dravello convert -q --png-transparency --icons --sprites -o "$converted" "$files"/{gradient,masked,mono}.pgd \
  "$files/icon.pid" "$files/sprite.psp"

echo "--- the clients"
/usr/bin/python3 tests/desktop/desktop_clients.py "$files" "$converted" build/desktop/tests/desktop/qt5_read \
  build/desktop/tests/desktop/qt6_read || failed=1

echo "--- the viewer, the default application"
# The desktop's own validators on the installed files, no error.
viewer_id=example.larkmoor.DravelloViewer
desktop-file-validate "/usr/share/applications/$viewer_id.desktop" || failed=1
appstreamcli validate --no-net "/usr/share/metainfo/$viewer_id.metainfo.xml" || failed=1
# A user with no choices of their own: the viewer opens the six types.
defaults() {
  for type in image/x-pece-pgd image/x-pece-pid image/x-pece-psp application/x-pece-fpk application/x-pece-par \
    application/x-pece-pva; do
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" gio mime "$type" | sed -n 1p
  done
}
defaults >"$work/defaults.txt"
# gio quotes the type in the locale's quotation marks ("?" where it has
# none), so only what follows them counts.
if [ "$(grep -c ": $viewer_id.desktop\$" "$work/defaults.txt")" -eq 6 ]; then
  echo "dravello-viewer is the default application for the six types"
else
  echo "FAIL: dravello-viewer is not the default for every type:"
  cat "$work/defaults.txt"
  failed=1
fi
viewer_tests "$files" /usr/bin/dravello --gio-open || failed=1

echo "--- the man pages"
for page in dravello-thumbnailer dravello-viewer; do
  if man -w "$page" >/dev/null; then echo "$page(1) installed"; else
    echo "FAIL: no manual page $page(1)"
    failed=1
  fi
done

# A file manager starts the thumbnailer once a file: anything linked in
# beyond the C library and zlib (the C++ runtime above all) would make
# every start slower (tools/bench-desktop.sh).
echo "--- the thumbnailer's libraries"
needed=$(objdump -p /usr/bin/dravello-thumbnailer | awk '$1 == "NEEDED" { print $2 }' | sort | tr '\n' ' ')
if [ "$needed" = "libc.so.6 libz.so.1 " ]; then echo "dravello-thumbnailer needs $needed"; else
  echo "FAIL: dravello-thumbnailer needs $needed(only libc.so.6 and libz.so.1 are expected)"
  failed=1
fi

echo "--- lintian"
# Its words are shown whatever it finds (nothing, when all is well).
lint=0
lintian --fail-on error --tag-display-limit 0 "$work"/deb/*.changes >"$work/lintian.txt" 2>&1 || lint=1
grep -v '^running with root' "$work/lintian.txt" || true
if [ "$lint" -eq 0 ]; then echo "lintian: no error"; else
  echo "FAIL: lintian reports errors"
  failed=1
fi

echo "--- benchmarks (once, briefly)"
bash tools/bench-desktop.sh --brief || failed=1
bash tools/bench-viewer.sh --brief || failed=1

finish
installed=0
echo "--- nothing left after removal"
left=0
while read -r path; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then
    echo "FAIL: $path is still there"
    left=1
  fi
done <"$work/package-files.txt"
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [ -n "$status" ] && [ "$status" != "unknown ok not-installed" ]; then
    echo "FAIL: $package is left as \"$status\""
    left=1
  fi
done
type=$(gio info -a standard::content-type "$files/gradient.pgd" | sed -n 's/.*content-type: //p')
[ "$type" = "image/x-pece-pgd" ] && { echo "FAIL: the MIME database still knows the PGD type"; left=1; }
grep -q pixbufloader-pece "$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0)" &&
  { echo "FAIL: gdk-pixbuf's loaders cache still names the loader"; left=1; }
defaults >"$work/defaults.txt"
if grep -q "$viewer_id" "$work/defaults.txt"; then
  echo "FAIL: a default application of ours is left:"
  cat "$work/defaults.txt"
  left=1
fi
[ "$left" -eq 0 ] && echo "the packages left nothing behind"
[ "$left" -eq 0 ] || failed=1

echo "desktop stage: $(($(date +%s) - started)) s"
[ "$failed" -eq 0 ]
