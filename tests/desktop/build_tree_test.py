"""The Linux desktop parts where they are built, through their real clients,
before any package is made: the gdk-pixbuf loader through GdkPixbuf with a
loaders cache of the build's own (GDK_PIXBUF_MODULE_FILE), the Qt 5 and Qt 6
plug-ins through QImageReader (tests/desktop/qt_read.cpp) with
QT_PLUGIN_PATH at the build tree, the thumbnailer run as a file manager
runs it, and every file that names the file types checked against their
table (file_types/file_types.h, printed by print_file_types).

  build_tree_test.py SOURCE_FOLDER BUILD_FOLDER

The MIME database is a private one of the system's types and ours, as the
installed packages leave it. Prints one line a failed check and ends with
"N passed, N failed".
"""

import configparser
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

source, build = sys.argv[1], sys.argv[2]
scratch = tempfile.mkdtemp(prefix="dravello-build-tree-")
desktop = os.path.join(build, "desktop")
tests = os.path.join(build, "tests", "desktop")

# A MIME database of the system's types and ours, and a loaders cache of
# gdk-pixbuf's own loaders and ours; both before GdkPixbuf is imported.
mime = os.path.join(scratch, "mime")
os.makedirs(os.path.join(mime, "mime", "packages"))
for name in os.listdir("/usr/share/mime/packages"):
    if name.endswith(".xml") and name != "dravello.xml":
        shutil.copy(os.path.join("/usr/share/mime/packages", name), os.path.join(mime, "mime", "packages"))
shutil.copy(os.path.join(source, "desktop", "mime", "dravello.xml"), os.path.join(mime, "mime", "packages"))
subprocess.run(["update-mime-database", os.path.join(mime, "mime")], check=True, capture_output=True)
loader = os.path.join(desktop, "gdk_pixbuf", "libpixbufloader-pece.so")


def pkg_config(variable):
    return subprocess.run(["pkg-config", "--variable=" + variable, "gdk-pixbuf-2.0"], check=True,
                          capture_output=True, text=True).stdout.strip()


modules = pkg_config("gdk_pixbuf_moduledir")
system_loaders = sorted(os.path.join(modules, name) for name in os.listdir(modules)
                        if name.endswith(".so") and "pece" not in name and "dravello" not in name)
cache = os.path.join(scratch, "loaders.cache")
with open(cache, "w") as out:
    subprocess.run([pkg_config("gdk_pixbuf_query_loaders")] + system_loaders + [loader], check=True, stdout=out)
os.environ["GDK_PIXBUF_MODULE_FILE"] = cache
os.environ["XDG_DATA_DIRS"] = mime
os.environ["XDG_DATA_HOME"] = os.path.join(scratch, "no-user-data")

import gi  # noqa: E402

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402
from checks import check, rgba_of, summary  # noqa: E402




def write(name, data):
    path = os.path.join(scratch, name)
    with open(path, "wb") as out:
        out.write(data)
    return path


def pgd_header(width, height, depth, masked, size):
    return (b"PMBP" + size.to_bytes(4, "little") + bytes([depth, masked]) + width.to_bytes(2, "little") +
            height.to_bytes(2, "little") + b"\0\0" + (1).to_bytes(4, "little"))


# --- the inputs: the samples and what a user's folder holds besides
files = os.path.join(scratch, "files")
os.makedirs(os.path.join(files, "packs"))
subprocess.run([os.path.join(tests, "make_samples"), files, os.path.join(files, "packs")], check=True,
               capture_output=True)
gradient = open(os.path.join(files, "gradient.pgd"), "rb").read()
HOSTILE = bytes.fromhex("504d4250 14000000 0201f87f ff7f0101 01000000")
write("files/hostile.pgd", HOSTILE)  # 20 bytes declaring 32760 x 32767 pixels
write("files/cut.pgd", gradient[:1000])  # its size field says more
write("files/empty-4096.pgd", pgd_header(4096, 4096, 2, 0, 20))  # the size field right, no pixel data
# Half of its pixel data: shown, the rest as zero (64 x 64 2-bit: 1024 bytes).
write("files/half.pgd", pgd_header(64, 64, 2, 0, 20 + 512) + bytes(range(256)) * 2)
write("files/process.pid", b"4242\n")

PICTURE, DAMAGED = "picture", "damaged"
CASES = [
    ("gradient.pgd", PICTURE), ("masked.pgd", PICTURE), ("mono.pgd", PICTURE), ("icon.pid", PICTURE),
    ("sprite.psp", PICTURE), ("half.pgd", PICTURE),
    ("hostile.pgd", DAMAGED), ("cut.pgd", DAMAGED), ("empty-4096.pgd", DAMAGED), ("process.pid", DAMAGED),
]
converter = os.path.join(build, "cli", "dravello")
converted = os.path.join(scratch, "converted")
pictures = [os.path.join(files, name) for name, kind in CASES if kind == PICTURE]
subprocess.run([converter, "convert", "-q", "--png-transparency", "--icons", "--sprites", "-o", converted] +
               pictures, check=True)


def expected(name):
    return rgba_of(GdkPixbuf.Pixbuf.new_from_file(os.path.join(converted, name.rsplit(".", 1)[0] + ".png")))


# --- GdkPixbuf: the pictures with the converter's pixels, errors for the rest
for name, kind in CASES:
    path = os.path.join(files, name)
    try:
        loaded = rgba_of(GdkPixbuf.Pixbuf.new_from_file(path))
        check(kind == PICTURE and loaded == expected(name),
              "%s: GdkPixbuf gives %s" % (name, "other pixels" if kind == PICTURE else "a picture"))
    except GLib.Error as error:
        check(kind == DAMAGED and error.message != "", "%s: GdkPixbuf: %s" % (name, error.message))

# The size as soon as the header is there: a loader fed only the head of a
# 4096 x 4096 picture has told it, and gdk_pixbuf_get_file_info reads no
# further than that.
sizes = []
pieces = GdkPixbuf.PixbufLoader.new_with_type("pece")
pieces.connect("size-prepared", lambda _, width, height: sizes.append((width, height)))
pieces.write(pgd_header(4096, 4096, 2, 1, 20 + 4096 * 4096 * 3 // 8) + bytes(100))
check(sizes == [(4096, 4096)], "the size after the header: %s" % sizes)
try:
    pieces.close()
    check(False, "a picture of 100 bytes of pixel data: no error")
except GLib.Error:
    check(True, "")
large = write("large.pgd", pgd_header(2048, 2048, 2, 0, 20 + 2048 * 2048 // 4) + bytes(2048 * 2048 // 4))
info, width, height = GdkPixbuf.Pixbuf.get_file_info(large)
check(info is not None and info.get_name() == "pece" and (width, height) == (2048, 2048),
      "gdk_pixbuf_get_file_info: %s %d x %d" % (info and info.get_name(), width, height))

# --- the file types everywhere, against the table
table = [line.split("\t") for line in subprocess.run([os.path.join(tests, "print_file_types")], check=True,
                                                       capture_output=True, text=True).stdout.splitlines()]
picture_types = [row for row in table if row[5] == "picture"]
formats = {f.get_name(): f for f in GdkPixbuf.Pixbuf.get_formats()}
pece = formats.get("pece")
check(pece is not None and pece.get_description() == picture_types[0][2] and
      pece.get_mime_types() == [row[1] for row in picture_types] and
      pece.get_extensions() == [row[0][1:] for row in picture_types],
      "the loader's format: %r" % ((pece and (pece.get_description(), pece.get_mime_types(),
                                             pece.get_extensions())),))

namespace = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
xml = ElementTree.parse(os.path.join(source, "desktop", "mime", "dravello.xml")).getroot()
language = "{http://www.w3.org/XML/1998/namespace}lang"
for extension, mime_type, name, japanese, acronym, _, magic in table:
    element = xml.find("m:mime-type[@type='%s']" % mime_type, namespace)
    if element is None:
        check(False, "dravello.xml has no %s" % mime_type)
        continue
    comments = {c.get(language): c.text for c in element.findall("m:comment", namespace)}
    globs = [g.get("pattern") for g in element.findall("m:glob", namespace)]
    check(comments == {None: name, "ja": japanese}, "dravello.xml: %s's names %s" % (mime_type, comments))
    check(element.findtext("m:acronym", None, namespace) == acronym, "dravello.xml: %s's acronym" % mime_type)
    check(globs == ["*" + extension], "dravello.xml: %s's names %s" % (mime_type, globs))
    check((element.find("m:magic", namespace) is not None) == (magic == "magic"),
          "dravello.xml: %s's magic" % mime_type)
ours = [e.get("type") for e in xml.findall("m:mime-type", namespace) if e.get("type") != "text/plain"]
check(ours == [row[1] for row in table], "dravello.xml's types: %s" % ours)

entry = configparser.ConfigParser(interpolation=None)
entry.read(os.path.join(source, "desktop", "thumbnailer", "dravello.thumbnailer"))
check(entry["Thumbnailer Entry"]["MimeType"] == "".join(row[1] + ";" for row in table),
      "dravello.thumbnailer: %s" % entry["Thumbnailer Entry"]["MimeType"])

metadata = json.load(open(os.path.join(source, "desktop", "qt", "dravello.json")))
check(metadata == {"Keys": [row[0][1:] for row in picture_types], "MimeTypes": [row[1] for row in picture_types]},
      "dravello.json: %s" % metadata)

manifest = json.load(open(os.path.join(source, "web", "page", "manifest.webmanifest")))
accept = manifest["file_handlers"][0]["accept"]
check(accept == {row[1]: [row[0]] for row in table}, "manifest.webmanifest: %s" % accept)

# --- each Qt: the same pixels, refusals; a small picture under a small
# address space (the plug-in asks for no more than the picture takes)
paths = [os.path.join(files, name) for name, _ in CASES]
pngs = [os.path.join(converted, name.rsplit(".", 1)[0] + ".png") for name, kind in CASES if kind == PICTURE]
for version in (5, 6):
    program = os.path.join(tests, "qt%d_read" % version)
    if not os.path.exists(program):
        continue
    environment = dict(os.environ, QT_PLUGIN_PATH=os.path.join(desktop, "qt", "qt%d" % version),
                       QT_QPA_PLATFORM="offscreen")
    output = subprocess.run([program] + paths + pngs, capture_output=True, text=True, timeout=120, env=environment)
    check(output.returncode == 0, "qt%d_read: status %d, %s" % (version, output.returncode, output.stderr))
    lines = {line.split(" ")[0]: line.split(" ")[1:] for line in output.stdout.splitlines()}
    for (name, kind), path in zip(CASES, paths):
        line = lines.get(path, [])
        if kind == PICTURE:
            png = lines.get(os.path.join(converted, name.rsplit(".", 1)[0] + ".png"), [])
            check(line[1:2] == ["ok"] and line[5:6] == png[5:6], "%s: Qt %d gives %s" % (name, version, line))
        else:
            check(line[1:2] == ["error"], "%s: Qt %d gives %s" % (name, version, line))
    # Why a read failed, in the plug-in's logging category.
    check("dravello.imageformats.pece" in output.stderr or "P/ECE" in output.stderr,
          "Qt %d: no warning of the plug-in's: %r" % (version, output.stderr[:300]))
    small = os.path.join(files, "icon.pid")
    limited = subprocess.run(["bash", "-c", 'ulimit -v 400000 && exec "$0" "$@"', program, small],
                             capture_output=True, text=True, timeout=60, env=environment)
    check(limited.returncode == 0 and " ok " in limited.stdout,
          "Qt %d under ulimit -v 400000: %s %s" % (version, limited.stdout.strip(), limited.stderr[-300:]))

# --- the thumbnailer: a thumbnail, or the output path as it was
thumbnailer = os.path.join(desktop, "thumbnailer", "dravello-thumbnailer")
out = os.path.join(scratch, "out")
os.makedirs(out)


def thumbnail(input_name, output):
    return subprocess.run([thumbnailer, "-s", "128", os.path.join(files, input_name), output], capture_output=True,
                          text=True, timeout=30).returncode


earlier = os.path.join(out, "earlier.png")
write("out/earlier.png", b"an earlier thumbnail")
target = write("target.png", b"the link's target")
link = os.path.join(out, "link.png")
os.symlink(target, link)
check(thumbnail("hostile.pgd", earlier) == 1 and open(earlier, "rb").read() == b"an earlier thumbnail",
      "a failed thumbnail changed the file at its output path")
check(thumbnail("cut.pgd", link) == 1 and os.path.islink(link) and open(target, "rb").read() == b"the link's target",
      "a failed thumbnail changed a link at its output path or its target")
check(thumbnail("gradient.pgd", earlier) == 0 and open(earlier, "rb").read(8) == b"\x89PNG\r\n\x1a\n",
      "a thumbnail did not replace the file at its output path")
check(thumbnail("gradient.pgd", link) == 0 and not os.path.islink(link) and
      open(target, "rb").read() == b"the link's target", "a thumbnail was written through a link")
check(thumbnail("gradient.pgd", os.path.join(out, "no-folder", "x.png")) == 1, "a thumbnail into no folder")
# The empty file a factory made and reads through the descriptor it holds,
# as tumbler does: written in place, and left empty by a failure.
made = os.path.join(out, "made.png")
with open(made, "w+b") as held:
    check(thumbnail("hostile.pgd", made) == 1 and os.path.getsize(made) == 0, "a failure filled the factory's file")
    check(thumbnail("icon.pid", made) == 0 and held.read(8) == b"\x89PNG\r\n\x1a\n",
          "the factory's own file does not hold the thumbnail")
check(sorted(os.listdir(out)) == ["earlier.png", "link.png", "made.png"],
      "left beside the outputs: %s" % os.listdir(out))

shutil.rmtree(scratch)
sys.exit(summary())
