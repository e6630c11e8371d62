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
# "Painted" is the first look at the middle of the window that finds more
# than two colours there (the picture's; a look takes well under a
# millisecond, the same for both programs). Medians of the rounds, and viewer over Eye of GNOME.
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
cmake -S . -B build/desktop -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVELLO_DESKTOP=ON -DDRAVELLO_VIEWER=ON -DBUILD_TESTING=OFF \
  -DDRAVELLO_NATIVE_PARTS=cli >/dev/null
ninja -C build/desktop -j "$jobs" make_samples_native dravello dravello-viewer pixbufloader-pece >/dev/null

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
  "$repo/build/desktop/desktop/gdk_pixbuf/libpixbufloader-pece.so" >"$work/loaders.cache"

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


# The window's pixels straight from the X server (libX11's XGetImage on the
# middle half of the window): a look costs well under a millisecond, so that
# polling measures the program, not the look.
import ctypes
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("rest", ctypes.c_char * 256)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
display = x11.XOpenDisplay(None)


def painted(window_id, shot):
    """Whether the middle of the window holds more than two colours."""
    attributes = Attributes()
    if not x11.XGetWindowAttributes(display, int(window_id), ctypes.byref(attributes)):
        return False
    width, height = attributes.width // 2, attributes.height // 2
    image = x11.XGetImage(display, int(window_id), width // 2, height // 2, width, height, 0xFFFFFFFF, 2)
    if not image:
        return False
    colours = {x11.XGetPixel(image, i, j) for i in range(0, width, 8) for j in range(0, height, 8)}
    # XDestroyImage: the image's own destroy_image (XImage's f, 96 bytes in
    # on a 64-bit system).
    ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(ctypes.c_void_p.from_address(image + 96).value)(image)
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
