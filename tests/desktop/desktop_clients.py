"""The installed packages through the desktop's own clients, over one table
of the samples, the packs and damaged or foreign inputs.

  desktop_clients.py FILES_FOLDER CONVERTED_FOLDER QT_READ...

FILES_FOLDER holds the inputs of CASES; CONVERTED_FOLDER the converter's
PNG of each picture (NAME.png, transparent pixels transparent), whose pixels
every client must give. Each QT_READ is the tests' QImageReader program
built for one Qt. For every case: the file type from GIO (`gio info`), from
`xdg-mime query filetype` as GNOME runs it and from Qt's MIME database; the
pixels from GdkPixbuf and from each Qt; and a thumbnail from GNOME's own
thumbnail factory, which runs the installed thumbnailer in its bubblewrap
sandbox; the installed thumbnailer run by hand, whose failures leave no
file. Prints one line a check and ends with "N passed, N failed".
"""

import os
import subprocess
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
gi.require_version("GnomeDesktop", "3.0")
from gi.repository import GdkPixbuf, Gio, GLib, GnomeDesktop  # noqa: E402
from checks import check, rgba_of, summary  # noqa: E402

PICTURE = "picture"  # opens in GTK and Qt with the converter's pixels
PACK = "pack"  # no picture, but a thumbnail of its first one
DAMAGED = "damaged"  # typed as ours, refused by every client with an error
FOREIGN = "foreign"  # not ours at all: no loader or thumbnailer of ours sees it

# name, the type every MIME client gives it, what it is, the picture it shows
CASES = [
    ("gradient.pgd", "image/x-pece-pgd", PICTURE, "gradient"),
    ("masked.pgd", "image/x-pece-pgd", PICTURE, "masked"),
    ("mono.pgd", "image/x-pece-pgd", PICTURE, "mono"),
    ("icon.pid", "image/x-pece-pid", PICTURE, "icon"),
    ("sprite.psp", "image/x-pece-psp", PICTURE, "sprite"),
    ("pictures.par", "application/x-pece-par", PACK, "gradient"),
    ("pictures.fpk", "application/x-pece-fpk", PACK, "gradient"),
    ("pictures.pva", "application/x-pece-pva", PACK, "gradient"),
    ("game.dat", "application/x-pece-pva", PACK, "gradient"),  # a PVA pack known by its magic alone
    ("cut.pgd", "image/x-pece-pgd", DAMAGED, None),  # ends before its size field says
    ("wide.pgd", "image/x-pece-pgd", DAMAGED, None),  # a width of 12, not a multiple of 8
    ("odd.psp", "image/x-pece-psp", DAMAGED, None),  # 25 bytes, no multiple of 24
    ("broken.par", "application/x-pece-par", DAMAGED, None),  # its table cut short
    ("process.pid", "text/plain", FOREIGN, None),  # a process id, as daemons write them
    ("notes.pgd", "text/plain", FOREIGN, None),  # text named like a picture
    ("example.png", "image/png", FOREIGN, None),
]




def converted(picture):
    return rgba_of(GdkPixbuf.Pixbuf.new_from_file(os.path.join(sys.argv[2], picture + ".png")))


def same_as_enlarged(thumbnail, picture):
    """Whether the thumbnail is the picture enlarged by a whole factor."""
    width, height, pixels = thumbnail
    pw, ph, source = picture
    if width % pw or height % ph or width // pw != height // ph:
        return False
    factor = width // pw
    for y in range(height):
        for x in range(width):
            at, source_at = 4 * (y * width + x), 4 * ((y // factor) * pw + x // factor)
            if pixels[at : at + 4] != source[source_at : source_at + 4]:
                return False
    return True


def load_in_pieces(path, mime):
    """The file fed to a GdkPixbufLoader of its type 7 bytes at a time, as a
    program that streams a picture does."""
    loader = GdkPixbuf.PixbufLoader.new_with_mime_type(mime)
    data = open(path, "rb").read()
    try:
        for at in range(0, len(data), 7):
            loader.write(data[at : at + 7])
    finally:
        loader.close()
    return rgba_of(loader.get_pixbuf())


def run_thumbnailer(name, path, kind, scratch):
    """The installed thumbnailer run by hand: a thumbnail, or status 1, one
    line on stderr and no file; never a wait."""
    output = os.path.join(scratch, name + ".png")
    result = subprocess.run(["dravello-thumbnailer", "-s", "128", path, output], capture_output=True, text=True,
                            timeout=30)
    if kind in (PICTURE, PACK):
        check(result.returncode == 0 and os.path.exists(output),
              "%s: dravello-thumbnailer: status %d, %s" % (name, result.returncode, result.stderr.strip()))
    else:
        check(result.returncode == 1 and not os.path.exists(output) and len(result.stderr.splitlines()) == 1,
              "%s: dravello-thumbnailer gave status %d, %s output file, stderr %r" %
              (name, result.returncode, "an" if os.path.exists(output) else "no", result.stderr))
    if os.path.exists(output):
        os.unlink(output)


def file_types(path):
    gio = Gio.File.new_for_path(path).query_info("standard::content-type", 0, None).get_content_type()
    environment = dict(os.environ, XDG_CURRENT_DESKTOP="GNOME")
    xdg = subprocess.run(["xdg-mime", "query", "filetype", path], capture_output=True, text=True,
                         env=environment).stdout.strip()
    return gio, xdg


def qt_lines(program, paths):
    """Each path's line from one Qt's QImageReader program, split."""
    output = subprocess.run([program] + paths, capture_output=True, text=True, timeout=120)
    check(output.returncode == 0, "%s ended with status %d: %s" % (program, output.returncode, output.stderr))
    return {line.split(" ")[0]: line.split(" ")[1:] for line in output.stdout.splitlines()}


def main():
    folder = sys.argv[1]
    paths = [os.path.join(folder, case[0]) for case in CASES]
    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
    pngs = sorted(os.path.join(sys.argv[2], name) for name in os.listdir(sys.argv[2]))
    qt = {program: qt_lines(program, paths + pngs) for program in sys.argv[3:]}
    converted_png = {}
    for (name, mime, kind, picture), path in zip(CASES, paths):
        gio, xdg = file_types(path)
        check(gio == mime, "%s: gio gives %s, not %s" % (name, gio, mime))
        check(xdg == mime, "%s: xdg-mime gives %s, not %s" % (name, xdg, mime))
        if picture and picture not in converted_png:
            converted_png[picture] = converted(picture)
        expected = converted_png.get(picture)

        # GdkPixbuf: the pictures with the converter's pixels, errors for the rest.
        if kind != FOREIGN:
            try:
                loaded = rgba_of(GdkPixbuf.Pixbuf.new_from_file(path))
                check(kind == PICTURE and loaded == expected,
                      "%s: GdkPixbuf gives %s" % (name, "other pixels" if kind == PICTURE else "a picture"))
            except GLib.Error as error:
                check(kind != PICTURE and error.message != "", "%s: GdkPixbuf: %s" % (name, error.message))

        if kind == PICTURE:
            check(load_in_pieces(path, mime) == expected, "%s: GdkPixbufLoader in pieces: other pixels" % name)
        elif kind == DAMAGED and mime.startswith("image/"):
            try:
                load_in_pieces(path, mime)
                check(False, "%s: GdkPixbufLoader took it" % name)
            except GLib.Error as error:
                check(error.message != "", name)

        run_thumbnailer(name, path, kind, sys.argv[2])

        # Each Qt: its MIME type, the same pixels, refusals of damaged input.
        for program, lines in qt.items():
            line = lines.get(path, [])
            check(line[:1] == [mime], "%s: %s types it %s" % (name, program, line[:1]))
            if kind == FOREIGN:
                continue
            if kind == PICTURE:
                digest = qt[program].get(os.path.join(sys.argv[2], picture + ".png"))
                check(line[1:2] == ["ok"] and digest is not None and line[5:6] == digest[5:6],
                      "%s: %s gives %s" % (name, program, " ".join(line[1:])))
            else:
                check(line[1:2] == ["error"], "%s: %s gives %s" % (name, program, " ".join(line[1:])))

        # GNOME's thumbnail factory, through the installed thumbnailer.
        if kind == FOREIGN:
            continue
        uri = Gio.File.new_for_path(path).get_uri()
        mtime = int(os.stat(path).st_mtime)
        check(factory.can_thumbnail(uri, gio, mtime), "%s: the factory has no thumbnailer for %s" % (name, gio))
        try:
            thumbnail = factory.generate_thumbnail(uri, gio, None)
        except GLib.Error as error:
            thumbnail = None
            check(kind == DAMAGED, "%s: no thumbnail: %s" % (name, error.message))
        if thumbnail is not None:
            check(kind != DAMAGED and same_as_enlarged(rgba_of(thumbnail), expected),
                  "%s: the thumbnail (%d x %d) is not its picture enlarged" %
                  (name, thumbnail.get_width(), thumbnail.get_height()))
        elif kind == DAMAGED:
            check(True, name)
    # A pipe for input ends at once with its one line, rather than waiting.
    pipe = os.path.join(sys.argv[2], "pipe.pgd")
    os.mkfifo(pipe)
    run_thumbnailer("pipe.pgd", pipe, DAMAGED, sys.argv[2])
    os.unlink(pipe)
    return summary()


if __name__ == "__main__":
    sys.exit(main())
