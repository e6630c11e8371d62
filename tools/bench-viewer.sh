#!/usr/bin/env bash
# The viewer's benchmark (not part of the tests; the desktop stage runs it
# once with --brief): the time from `gio open` of a picture to its window
# painted, for dravello-viewer (the build tree's, as the default
# application of the six types through a desktop file of the build) and for
# Eye of GNOME opening the same picture through our gdk-pixbuf loader (the
# build's, through a loaders cache of its own), the two in turns in the same
# run, each started afresh; and a pack of 30 pictures to its gallery painted.
# Under Xvfb with a D-Bus session; nothing is installed but Eye of GNOME.
#
# "Painted" is the first screenshot of the window that is no longer of one
# colour where the picture goes (polled every few milliseconds, the same for
# both programs). Medians of the rounds, and viewer over Eye of GNOME.
# Usage: bench-viewer.sh [--brief] [ROUNDS]   (--brief: 3 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
rounds=15
[ "${1:-}" = "--brief" ] && rounds=3 && shift
[ -n "${1:-}" ] && rounds=$1

source tools/build-env.sh
bash tools/ensure-packages.sh "${deb_packages[@]}" "${desktop_client_packages[@]}" eog
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build/desktop -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_DESKTOP=ON -DBUILD_TESTING=OFF \
  -DDRAVELLO_NATIVE_PARTS=cli >/dev/null
ninja -C build/desktop -j "$jobs" make_samples_native dravello dravello-viewer pixbufloader-dravello >/dev/null

work="$repo/build/viewer-bench"
rm -rf "$work"
mkdir -p "$work/files" "$work/pack" "$work/apps/applications" "$work/config" "$work/mime/mime/packages"
build/desktop/tests/desktop/make_samples "$work/files" "$work/files" >/dev/null
# 30 pictures in one pack, as a game keeps its title screens and sprites.
for i in $(seq -w 1 6); do
  for picture in gradient.pgd masked.pgd mono.pgd icon.pid sprite.psp; do
    cp "$work/files/$picture" "$work/pack/${i}_$picture"
  done
done
build/desktop/cli/dravello pack -q "$work"/pack/* -o "$work/files/thirty.par"

# The build's viewer as the default of its types, our file types in the
# MIME database, our loader in gdk-pixbuf's cache: as the packages have it.
viewer_prefix="$repo/build/desktop/desktop/viewer"
sed "s|^Exec=dravello-viewer|Exec=$viewer_prefix/bin/dravello-viewer|" \
  "$viewer_prefix/share/applications/example.larkmoor.DravelloViewer.desktop" \
  >"$work/apps/applications/example.larkmoor.DravelloViewer.desktop"
update-desktop-database "$work/apps/applications"
cp /usr/share/mime/packages/*.xml "$work/mime/mime/packages/"
cp desktop/mime/dravello.xml "$work/mime/mime/packages/"
update-mime-database "$work/mime/mime" >/dev/null 2>&1
query=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0)
"$query" "$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)"/*.so \
  "$repo/build/desktop/desktop/gdk_pixbuf/libpixbufloader-dravello.so" >"$work/loaders.cache"

export GSETTINGS_SCHEMA_DIR="$viewer_prefix/share/glib-2.0/schemas" GDK_PIXBUF_MODULE_FILE="$work/loaders.cache"
# Our MIME database (the system's types and ours in one) and desktop file
# first; a user of no choices of their own.
export XDG_DATA_DIRS="$work/apps:$work/mime:$viewer_prefix/share:/usr/share" XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data" GSETTINGS_BACKEND=memory

cat >"$work/open_benchmark.py" <<'EOF'
import os, statistics, subprocess, sys, time
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf

rounds, folder = int(sys.argv[1]), sys.argv[2]
EOG = "/usr/share/applications/org.gnome.eog.desktop"


def windows(title):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title.replace(".", "\\.")],
                          capture_output=True, text=True).stdout.split()


def window(title):
    found = windows(title)
    return found[-1] if found else None


def painted(window_id, shot):
    """Whether the middle of the window holds more than one colour."""
    if subprocess.run(["import", "-window", window_id, shot], capture_output=True).returncode != 0:
        return False
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(shot)
    w, h, stride, n = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
    data = pixbuf.read_pixel_bytes().get_data()
    colours = set()
    for y in range(h // 4, 3 * h // 4, 4):
        row = data[y * stride:y * stride + w * n]
        colours.update(row[x:x + 3] for x in range(w * n // 4, 3 * w * n // 4, 4 * n))
    return len(colours) > 2


def open_and_time(command, title, shot):
    start = time.monotonic()
    # No pipes: the program gio starts would hold them open.
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = None
    while found is None and time.monotonic() - start < 30:
        found = window(title)
    while not painted(found, shot) and time.monotonic() - start < 30:
        pass
    took = time.monotonic() - start
    # The program started for this round ends (by the process id its
    # windows name) before the next starts.
    pids = set()
    for found in windows(title):
        pids.update(subprocess.run(["xdotool", "getwindowpid", found], capture_output=True,
                                   text=True).stdout.split())
    for pid in pids:
        subprocess.run(["kill", pid])
    deadline = time.monotonic() + 10
    while windows(title) and time.monotonic() < deadline:
        time.sleep(0.01)
    return took


picture = os.path.join(folder, "gradient.pgd")
pack = os.path.join(folder, "thirty.par")
shot = os.path.join(folder, "..", "shot.png")
viewer, eog, gallery = [], [], []
for _ in range(rounds):
    viewer.append(open_and_time(["gio", "open", picture], "gradient.pgd", shot))
    eog.append(open_and_time(["gio", "launch", EOG, picture], "gradient.pgd", shot))
    gallery.append(open_and_time(["gio", "open", pack], "thirty.par", shot))
v, e, g = statistics.median(viewer), statistics.median(eog), statistics.median(gallery)
print("gio open of a 128 x 88 picture to its window painted, medians of %d:" % rounds)
print("  dravello-viewer  %.0f ms (%.0f-%.0f)" % (v * 1000, min(viewer) * 1000, max(viewer) * 1000))
print("  Eye of GNOME     %.0f ms (%.0f-%.0f), through our gdk-pixbuf loader" % (e * 1000, min(eog) * 1000, max(eog) * 1000))
print("  viewer / Eye of GNOME: %.2f (the aim: at most 1)" % (v / e))
print("gio open of a pack of 30 pictures to its gallery painted: %.0f ms (%.0f-%.0f)" %
      (g * 1000, min(gallery) * 1000, max(gallery) * 1000))
EOF
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session /usr/bin/python3 "$work/open_benchmark.py" "$rounds" \
  "$work/files" 2>&1 | grep -v -e '^dbus-daemon' -e 'SpiRegistry daemon' -e 'dbind-WARNING' -e '^$' -e 'Gtk-WARNING' -e 'eog:'
exit "${PIPESTATUS[0]}"
