"""The viewer dravello-viewer as a user meets it: real windows under Xvfb,
read through their screenshots and the accessibility tree (AT-SPI), driven
with the keyboard.

  viewer_windows.py FILES_FOLDER CONVERTER (--program VIEWER | --gio-open)

Run inside an X display with a D-Bus session (xvfb-run, dbus-run-session).
FILES_FOLDER holds the inputs of CASES (tools/test-desktop.sh writes them);
CONVERTER is the converter dravello, whose pixels, words and PNG files the
viewer must give. --program starts the viewer of the build tree with each
file, as a file manager starts it; --gio-open opens each file with
`gio open`, through the installed desktop file as the default application
of its type (a file of no type of ours with `gio launch`, as "Open With"). Both with the preferences
in a key file of their own, icons and sprites on.

For every case of the table: a window titled with the file's name; for a
picture, its screenshot holds the converter's pixels enlarged by a whole
factor (every opaque pixel exactly); for a pack, the gallery's first
picture shown large, one gallery item per picture named as its entry; for a
damaged file, the converter's words in the window and the viewer still
running. Then the keyboard: in a pack's gallery Right and End move the
selection, Ctrl+S saves the selected picture as the converter's PNG file
under the name the converter gives it; Ctrl+E exports a pack's pictures
as the converter converts it, names that clash included. In a picture's
window the zoom keys step through whole factors, Ctrl+C puts the
converter's PNG on the clipboard, and a switch of the preferences window
changes the picture at once and is kept. Last, a damaged
file in a viewer
started in Japanese: the catalogue's words for it. Prints one line a failed
check and ends with "N passed, N failed".
"""

import faulthandler
import gettext
import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import Atspi, GdkPixbuf, GLib  # noqa: E402
from checks import check, summary  # noqa: E402

PICTURE = "picture"  # shown large: the converter's pixels
PACK = "pack"  # a gallery; its first picture shown large
DAMAGED = "damaged"  # the converter's words for it in the window

# file, what it is, the picture shown (its converter PNG) or None, and for a
# pack the gallery's items (None: the entries the converter takes for
# pictures), for a damaged file the words shown (None: the converter's)
CASES = [
    ("gradient.pgd", PICTURE, "gradient", None),
    ("masked.pgd", PICTURE, "masked", None),
    ("mono.pgd", PICTURE, "mono", None),
    ("icon.pid", PICTURE, "icon", None),
    ("sprite.psp", PICTURE, "sprite", None),
    ("sprite.bin", PICTURE, "sprite", None),  # a sprite by its size alone: the preference
    ("pictures.par", PACK, "gradient", None),
    ("pictures.fpk", PACK, "gradient", None),
    ("pictures.pva", PACK, "gradient", None),
    ("game.dat", PACK, "gradient", None),  # a PVA pack named as games name them
    # a damaged picture and an entry that is no picture beside a good one
    ("mixed.par", PACK, "gradient", ["gradient.pgd", "cut.pgd"]),
    ("cut.pgd", DAMAGED, None, None),  # ends before its size field says
    ("broken.par", DAMAGED, None, None),  # its table cut short
    ("notes.pgd", DAMAGED, None, None),  # text named like a picture
    # 4 KB on the disk, one stored entry claiming 1 GiB: no room taken for it
    ("sparse.fpk", DAMAGED, None, "holds no P/ECE pictures"),
    # 20 bytes declaring 32760 x 32767 pixels: refused before any room is taken
    ("hostile.pgd", DAMAGED, None,
     "damaged P/ECE picture: the file holds less than half of the pixel data its header declares"),
]

# The roles a GTK switch takes in AT-SPI (a check box in GTK 4.8).
SWITCHES = (Atspi.Role.CHECK_BOX, Atspi.Role.TOGGLE_BUTTON, getattr(Atspi.Role, "SWITCH", Atspi.Role.CHECK_BOX))

DESKTOP_FILE = "/usr/share/applications/example.larkmoor.DravelloViewer.desktop"



def poll(find, seconds=20):
    """find() until it gives something, at most `seconds`; None if never."""
    deadline = time.monotonic() + seconds
    while True:
        found = find()
        if found or time.monotonic() > deadline:
            return found
        time.sleep(0.05)


# --- the accessibility tree


def descendants(accessible, depth=0):
    """The accessible and what it holds that is on the screen."""
    if accessible is None or depth > 40 or not showing(accessible):
        return
    yield accessible
    for i in range(accessible.get_child_count()):
        yield from descendants(accessible.get_child_at_index(i), depth + 1)


def alive(application):
    try:
        os.kill(application.get_process_id(), 0)
        return True
    except (GLib.Error, OSError):
        return False


def viewer_application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(i)
        try:
            # A viewer that has ended is left alone: its cache is not to be
            # dropped.
            if application is not None and application.get_name() == "dravello-viewer" and alive(application):
                # Its windows asked afresh each time, so that one opened
                # since the last look (a dialog) is there. (Dropping the
                # cache instead, clear_cache, frees what this program
                # still holds: it crashed one run in six.)
                application.set_cache_mask(Atspi.Cache.NONE)
                application.get_child_count()
                return application
        except GLib.Error:  # a viewer that has just ended
            continue
    return None


def frame_named(title):
    application = viewer_application()
    try:
        for i in range(application.get_child_count() if application else 0):
            frame = application.get_child_at_index(i)
            if frame is not None and frame.get_name() == title:
                return frame
    except GLib.Error:
        pass
    return None


def showing(accessible):
    """Whether it is on the screen: GTK 4.8 says so of windows alone, and
    calls every widget visible whose own visible property is set (the
    viewer hides what is not on the screen)."""
    return accessible.get_state_set().contains(Atspi.StateType.VISIBLE)


def gallery_cells(frame):
    for node in descendants(frame):
        if node.get_role() == Atspi.Role.TABLE and showing(node):
            return [node.get_child_at_index(i) for i in range(node.get_child_count())]
    return []


def cell_name(cell):
    for node in descendants(cell):
        if node.get_role() == Atspi.Role.LABEL:
            return node.get_name()
    return None


def selected_names(frame):
    return [cell_name(cell) for cell in gallery_cells(frame)
            if cell.get_state_set().contains(Atspi.StateType.SELECTED)]


def labels_showing(frame):
    return [node.get_name() for node in descendants(frame) if node.get_role() == Atspi.Role.LABEL and showing(node)]


# --- screenshots


def window_id(title):
    found = subprocess.run(["xdotool", "search", "--name", "^%s$" % title.replace(".", "\\.")],
                           capture_output=True, text=True).stdout.split()
    return found[-1] if found else None


def rgba_rows(pixbuf):
    if not pixbuf.get_has_alpha():
        pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
    width, height, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    data = pixbuf.read_pixel_bytes().get_data()
    return width, height, [data[y * stride:y * stride + 4 * width] for y in range(height)]


def screenshot(window, scratch):
    """The window's pixels: width, height and rows of RGB bytes."""
    path = os.path.join(scratch, "window.png")
    subprocess.run(["import", "-window", window, path], check=True, capture_output=True)
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
    if pixbuf.get_has_alpha():
        pixbuf = pixbuf.composite_color_simple(pixbuf.get_width(), pixbuf.get_height(), GdkPixbuf.InterpType.NEAREST,
                                               255, 1, 0, 0)
    width, height, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    data = pixbuf.read_pixel_bytes().get_data()
    return width, height, [data[y * stride:y * stride + 3 * width] for y in range(height)]


def opaque_runs(picture):
    """For each row of the picture, its runs of opaque pixels as (first
    pixel, RGB bytes)."""
    pw, ph, prows = picture
    runs = []
    for y in range(ph):
        row, x, line = prows[y], 0, []
        while x < pw:
            if row[4 * x + 3] != 255:
                x += 1
                continue
            start = x
            while x < pw and row[4 * x + 3] == 255:
                x += 1
            line.append((start, b"".join(row[4 * i:4 * i + 3] for i in range(start, x))))
        runs.append(line)
    return runs


def enlarged(pixels, factor):
    return b"".join(pixels[i:i + 3] * factor for i in range(0, len(pixels), 3))


def find_enlarged(shot, picture):
    """The whole factor and place at which the screenshot holds every opaque
    pixel of the picture exactly, or None."""
    width, height, rows = shot
    pw, ph, _ = picture
    runs = opaque_runs(picture)
    # The longest run of opaque pixels anchors the search.
    anchor_y, (anchor_x, anchor) = max(((y, run) for y in range(ph) for run in runs[y]),
                                       key=lambda found: len(found[1][1]), default=(0, (0, b"")))
    if not anchor:
        return None
    for factor in range(min(width // pw, height // ph), 0, -1):
        scaled = [[(x * factor, enlarged(pixels, factor)) for x, pixels in line] for line in runs]
        needle = enlarged(anchor, factor)
        for sy in range(anchor_y * factor, height - (ph - anchor_y) * factor + 1):
            start = rows[sy].find(needle)
            while start >= 0:
                ox, oy = start // 3 - anchor_x * factor, sy - anchor_y * factor
                if start % 3 == 0 and matches(rows, width, scaled, pw, factor, ox, oy):
                    return factor, ox, oy
                start = rows[sy].find(needle, start + 1)
    return None


def matches(rows, width, scaled, pw, factor, ox, oy):
    if ox < 0 or ox + pw * factor > width:
        return False
    for y, line in enumerate(scaled):
        for x, pixels in line:
            at = 3 * (ox + x)
            for sy in range(oy + y * factor, oy + (y + 1) * factor):
                if rows[sy][at:at + len(pixels)] != pixels:
                    return False
    return True


# --- the cases


class Viewer:
    def __init__(self, program, environment):
        self.program = program
        self.environment = environment
        self.processes = []

    def open(self, path):
        if self.program:
            self.processes.append(subprocess.Popen([self.program, path], env=self.environment,
                                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        else:
            # A file of one of our types as a file manager opens it; any
            # other (text named .pgd, a sprite named .bin) as "Open With"
            # does.
            info = subprocess.run(["gio", "info", "-a", "standard::content-type", path], capture_output=True,
                                  text=True, env=self.environment).stdout
            ours = "x-pece-" in info
            command = ["gio", "open", path] if ours else ["gio", "launch", DESKTOP_FILE, path]
            subprocess.run(command, env=self.environment, check=True, timeout=30)

    def close(self, title):
        """Closes the window with Ctrl+W, waiting until it is gone."""
        window = window_id(title)
        if window:
            key(window, "ctrl+w")
        poll(lambda: frame_named(title) is None, 10)

    def stop(self):
        application = viewer_application()
        if application is not None:
            pid = application.get_process_id()
            subprocess.run(["kill", str(pid)])
        for process in self.processes:
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()


def key(window, keys):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True)
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + keys.split(), check=True)


def converter_words(converter, path, scratch):
    """What the converter says of a file it cannot convert."""
    result = subprocess.run([converter, "convert", "--icons", "--sprites", path, "-o",
                             os.path.join(scratch, "unused") + "/"], capture_output=True, text=True)
    line = result.stderr.strip().splitlines()[-1] if result.stderr.strip() else ""
    return line.split(": ", 2)[-1]


def pack_pictures(converter, path):
    """The names of a pack's entries the converter takes for pictures."""
    lines = subprocess.run([converter, "info", "--icons", "--sprites", path], capture_output=True,
                           text=True).stdout.splitlines()[1:]
    names = []
    for line in lines:
        name, _, rest = line.partition(": ")
        if any(kind in rest for kind in ("PGD ", "icon ", "sprite ")):
            names.append(name.rsplit("/", 1)[-1])
    return names


def run_case(viewer, case, folder, converted, converter, scratch):
    name, kind, picture, extra = case
    path = os.path.join(folder, name)
    viewer.open(path)
    frame = poll(lambda: frame_named(name))
    if not check(frame is not None, "%s: no window titled %s" % (name, name)):
        return None
    if kind == DAMAGED:
        expected = extra or converter_words(converter, path, scratch)
        shown = poll(lambda: expected in labels_showing(frame), 5)
        check(shown, "%s: the window does not say %r; it shows %s" % (name, expected, labels_showing(frame)))
        time.sleep(0)  # the viewer must still answer afterwards
        check(viewer_application() is not None and frame_named(name) is not None,
              "%s: the viewer is gone" % name)
        return frame
    if kind == PACK:
        expected_names = extra or pack_pictures(converter, path)
        names = poll(lambda: [cell_name(cell) for cell in gallery_cells(frame)] == expected_names and expected_names, 5)
        check(names, "%s: the gallery holds %s, not %s" %
              (name, [cell_name(cell) for cell in gallery_cells(frame)], expected_names))
        check(selected_names(frame) == expected_names[:1], "%s: %s selected" % (name, selected_names(frame)))
    expected = rgba_rows(GdkPixbuf.Pixbuf.new_from_file(os.path.join(converted, picture + ".png")))
    window = window_id(name)

    def enlarged():
        return find_enlarged(screenshot(window, scratch), expected) if window else None

    found = poll(enlarged, 5)
    check(found is not None, "%s: the window holds no whole enlargement of %s.png" % (name, picture))
    return frame


def keyboard_and_save(viewer, folder, converter, scratch):
    """A pack's gallery through the keyboard, and the picture it selects
    saved as PNG."""
    name = "pictures.par"
    viewer.open(os.path.join(folder, name))
    frame = poll(lambda: frame_named(name))
    if not check(frame is not None, "keyboard: no window for %s" % name):
        return
    window = window_id(name)
    names = pack_pictures(converter, os.path.join(folder, name))
    key(window, "Right")
    check(poll(lambda: selected_names(frame) == names[1:2], 5),
          "keyboard: Right selects %s, not %s" % (selected_names(frame), names[1:2]))
    check(poll(lambda: "%s (2 of %d)" % (names[1], len(names)) in labels_showing(frame), 5),
          "keyboard: the title does not name %s" % names[1])
    key(window, "End")
    check(poll(lambda: selected_names(frame) == names[-1:], 5),
          "keyboard: End selects %s, not %s" % (selected_names(frame), names[-1:]))
    key(window, "Home Right")
    poll(lambda: selected_names(frame) == names[1:2], 5)

    # Save: the dialog offers the converter's name next to the pack, as the
    # converter writes it; taken as it is, the file is the converter's.
    key(window, "ctrl+s")
    dialog = poll(lambda: frame_named("Save as PNG"))
    if not check(dialog is not None, "save: no dialog"):
        return
    stem = names[1].rsplit(".", 1)[0]
    saved = os.path.join(folder, stem + ".png")
    key(window_id("Save as PNG") or window, "Return")
    check(poll(lambda: os.path.exists(saved) and os.path.getsize(saved) > 0, 10), "save: no file %s" % saved)
    reference = os.path.join(scratch, "reference")
    os.makedirs(reference, exist_ok=True)
    extracted = os.path.join(scratch, "extracted")
    subprocess.run([converter, "extract", "-q", os.path.join(folder, name), "-o", extracted], check=True)
    subprocess.run([converter, "convert", "-q", "--icons", "--sprites", os.path.join(extracted, names[1]),
                    "-o", reference + "/"], check=True)
    if os.path.exists(saved):
        with open(saved, "rb") as mine, open(os.path.join(reference, stem + ".png"), "rb") as theirs:
            check(mine.read() == theirs.read(), "save: %s is not the converter's PNG file" % saved)
        os.unlink(saved)
    check(poll(lambda: any(label.startswith("1 picture written to") for label in labels_showing(frame)), 5),
          "save: no word of the file written")
    viewer.close(name)


def picture_keys(viewer, folder, converted, converter, scratch):
    """A picture's window through the keyboard: the zoom keys, Copy (the
    converter's PNG on the clipboard), and a preference switched in the
    preferences window (through its accessible switch) changing the picture
    at once."""
    name = "gradient.pgd"
    viewer.open(os.path.join(folder, name))
    frame = poll(lambda: frame_named(name))
    if not check(frame is not None, "zoom: no window for %s" % name):
        return
    window = window_id(name)
    expected = rgba_rows(GdkPixbuf.Pixbuf.new_from_file(os.path.join(converted, "gradient.png")))

    def factor():
        found = find_enlarged(screenshot(window, scratch), expected)
        return found[0] if found else None

    fit = poll(factor, 5)
    for keys, wanted in (("ctrl+0", 1), ("ctrl+plus", 2), ("ctrl+plus", 3), ("ctrl+minus", 2), ("f", fit)):
        key(window, keys)
        check(poll(lambda: factor() == wanted, 5), "zoom: after %s the factor is %s, not %s" % (keys, factor(), wanted))

    # Copy: the clipboard offers the converter's PNG file.
    key(window, "ctrl+c")

    def clipboard():
        result = subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-o"], capture_output=True,
                                timeout=10)
        return result.stdout if result.returncode == 0 and result.stdout else None

    copied = poll(clipboard, 5)
    reference = os.path.join(scratch, "copy-reference")
    subprocess.run([converter, "convert", "-q", os.path.join(folder, name), "-o", reference + "/"], check=True)
    with open(os.path.join(reference, "gradient.png"), "rb") as theirs:
        check(copied == theirs.read(), "copy: the clipboard's image/png is not the converter's PNG file")

    # The preferences: level 0 black, at once in the window and in the file.
    key(window, "ctrl+comma")
    preferences = poll(lambda: frame_named("Preferences"))
    if not check(preferences is not None, "preferences: no window"):
        return
    # (As a list: an accessible without children counts as false.)
    switches = poll(lambda: [node for node in descendants(preferences) if node.get_role() in SWITCHES
                             and node.get_name() == "Show level 0 as white"], 5)
    switch = switches[0] if switches else None
    if check(switch is not None, "preferences: no switch named \"Show level 0 as white\""):
        Atspi.Action.do_action(switch, 0)
        uninverted = os.path.join(scratch, "uninverted")
        subprocess.run([converter, "convert", "-q", "--no-invert", os.path.join(folder, name), "-o", uninverted + "/"],
                       check=True)
        expected = rgba_rows(GdkPixbuf.Pixbuf.new_from_file(os.path.join(uninverted, "gradient.png")))
        check(poll(lambda: find_enlarged(screenshot(window, scratch), expected), 5),
              "preferences: the picture does not show level 0 black")
        keyfile = os.path.join(viewer.environment["XDG_CONFIG_HOME"], "glib-2.0", "settings", "keyfile")
        check(poll(lambda: "invert-levels=false" in open(keyfile).read(), 5), "preferences: not kept in GSettings")
        Atspi.Action.do_action(switch, 0)  # back as it was for what follows
        poll(lambda: "invert-levels=true" in open(keyfile).read(), 5)
    key(window_id("Preferences") or window, "Escape")
    poll(lambda: frame_named("Preferences") is None, 5)
    viewer.close(name)


def export_all(viewer, folder, converter, scratch):
    """Export All Pictures of a pack whose names clash once their extensions
    go: into the pack's folder as the dialog offers it, the files and names
    `dravello convert` makes of the pack."""
    place = os.path.join(scratch, "export")
    os.makedirs(place)
    entries = [("gradient.pgd", "gradient.pgd"), ("icon.pid", "gradient.pid"), ("masked.pgd", "masked.pgd")]
    for source, name in entries:
        shutil.copy(os.path.join(folder, source), os.path.join(place, name))
    pack = os.path.join(place, "clash.par")
    subprocess.run([converter, "pack", "-q"] + [os.path.join(place, name) for _, name in entries] + ["-o", pack],
                   check=True)
    for _, name in entries:
        os.unlink(os.path.join(place, name))
    reference = os.path.join(scratch, "export-reference")
    subprocess.run([converter, "convert", "-q", "--icons", "--sprites", pack, "-o", reference + "/"], check=True)
    viewer.open(pack)
    frame = poll(lambda: frame_named("clash.par"))
    if not check(frame is not None, "export: no window for clash.par"):
        return
    key(window_id("clash.par"), "ctrl+e")
    dialog = poll(lambda: frame_named("Export All Pictures"))
    if not check(dialog is not None, "export: no dialog"):
        return
    key(window_id("Export All Pictures"), "Return")
    wanted = sorted(os.listdir(reference))

    def exported():
        return sorted(name for name in os.listdir(place) if name != "clash.par") == wanted

    check(poll(exported, 10), "export: %s, not the converter's %s" % (sorted(os.listdir(place)), wanted))
    for name in wanted:
        path = os.path.join(place, name)
        if os.path.exists(path):
            with open(path, "rb") as mine, open(os.path.join(reference, name), "rb") as theirs:
                check(mine.read() == theirs.read(), "export: %s is not the converter's file" % name)
    check(poll(lambda: any(label.startswith("%d pictures written to" % len(wanted)) for label in labels_showing(frame)),
               5), "export: no word of the files written")
    viewer.close("clash.par")


def in_japanese(viewer, folder, locale_folder):
    """A damaged file in a viewer started in Japanese: the converter's words
    in the catalogue's Japanese."""
    name, english = CASES[-1][0], CASES[-1][3]
    words = gettext.translation("dravello-viewer", locale_folder, languages=["ja"], fallback=True).gettext(english)
    check(words != english, "Japanese: the catalogue in %s has no words for %r" % (locale_folder, english))
    poll(lambda: viewer_application() is None, 10)
    japanese = Viewer(viewer.program, dict(viewer.environment, LANGUAGE="ja"))
    japanese.open(os.path.join(folder, name))
    frame = poll(lambda: frame_named(name))
    if check(frame is not None, "Japanese: no window titled %s" % name):
        check(poll(lambda: words in labels_showing(frame), 5),
              "Japanese: the window does not say %r; it shows %s" % (words, labels_showing(frame)))
        japanese.close(name)
    japanese.stop()


def main():
    faulthandler.enable()
    folder, converter = sys.argv[1], sys.argv[2]
    program = sys.argv[4] if sys.argv[3] == "--program" else None
    scratch = tempfile.mkdtemp(prefix="viewer-test-")
    environment = dict(os.environ, GSETTINGS_BACKEND="keyfile", XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                       XDG_CACHE_HOME=os.path.join(scratch, "cache"), LANGUAGE="en", GTK_A11Y="atspi",
                       LC_ALL="C.UTF-8")  # LANGUAGE is heard under any locale but C's
    # Icons and sprites on, as a user switches them on.
    settings = os.path.join(scratch, "config", "glib-2.0", "settings")
    os.makedirs(settings)
    with open(os.path.join(settings, "keyfile"), "w") as keyfile:
        keyfile.write("[example/larkmoor/DravelloViewer]\nicons=true\nsprites=true\n")
    converted = os.path.join(scratch, "converted")
    pictures = [os.path.join(folder, n) for n in ("gradient.pgd", "masked.pgd", "mono.pgd", "icon.pid", "sprite.psp")]
    subprocess.run([converter, "convert", "-q", "--png-transparency", "--icons", "--sprites", "-o",
                    converted + "/"] + pictures, check=True)
    viewer = Viewer(program, environment)
    try:
        for case in CASES:
            frame = run_case(viewer, case, folder, converted, converter, scratch)
            if frame is not None:
                viewer.close(case[0])
        keyboard_and_save(viewer, folder, converter, scratch)
        picture_keys(viewer, folder, converted, converter, scratch)
        export_all(viewer, folder, converter, scratch)
        prefix = os.path.dirname(os.path.dirname(program)) if program else "/usr"
        in_japanese(viewer, folder, os.path.join(prefix, "share", "locale"))
    finally:
        viewer.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
