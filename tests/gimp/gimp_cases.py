#!/usr/bin/python3
"""The GIMP plug-in through the real GIMP in batch mode: one table of cases,
run in GIMP 2.10 and in GIMP 3 alike.

    gimp_cases.py fixtures WORK CONVERTER MAKE_SAMPLES
        makes the inputs in WORK/files with the sample maker and the converter
        built from the tree (and, with Pillow, the artwork the encoder is
        asked to refuse), and the converter's answers in WORK/expected
    gimp_cases.py run WORK VERSION PLUG_IN_FOLDER [--language ja] [--installed]
        runs every case in GIMP VERSION (2: gimp-console-2.10 on this
        machine; 3: gimp-console-3.0 in the Debian 13 root, through
        tools/trixie-root.sh) with the plug-in of PLUG_IN_FOLDER (GIMP's
        plug-ins folder that holds dravello/dravello), one Script-Fu batch,
        and checks what GIMP wrote and said; ends with "N passed, N failed".
        With --language ja, the case of the plug-in's Japanese; with
        --installed, a few cases with the plug-in GIMP finds in its own
        folder (PLUG_IN_FOLDER unused)

Each case writes its results into WORK/out-VERSION/ (a file CASE.txt, and
the PNG or picture GIMP exported); what GIMP said (its errors and the
plug-in's messages) is read from its stderr, split at the line each case
starts with. A case whose batch command failed leaves "failed" behind, and
GIMP goes on with the next; a GIMP that crashes or stops early leaves the
cases after it without results, which fails them.
"""

import gettext
import os
import re
import shutil
import subprocess
import sys

from PIL import Image

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

SAMPLES = ["gradient.pgd", "masked.pgd", "mono.pgd", "icon.pid", "sprite.psp"]
PACKS = ["pictures.par", "pictures.pva", "pictures.fpk"]
TITLE = "タイトル.pgd"  # a Japanese entry name, code page 932 inside the pack
KINDS = {"pgd": "pgd", "pid": "pid", "psp": "psp"}

# The 20-byte PGD whose header declares 32760 x 32767 pixels and holds none.
HOSTILE = bytes.fromhex("504d4250 14000000 0201f87f ff7f0101 01000000")
# A Paint Shop Pro image's signature, then version 1.0, in 48 bytes (a
# multiple of 24, the size of a sprite): GIMP's own loader must take it.
PAINT_SHOP_PRO = b"Paint Shop Pro Image File\n\x1a" + bytes(5) + b"\x01\x00\x00\x00" + bytes(12)

# ---------------------------------------------------------------------------
# The table. Every case names its input in WORK/files.
#
# open:    the picture opens as an indexed image whose palette is the
#          converter's (its PNG's), with the converter's pixels; the
#          parasite tells what the picture was.
# back:    opened and exported with the defaults (gimp-file-save, as GIMP
#          picks the exporter by the extension), the file comes back.
# export:  the artwork (a PNG, made RGB or grey in GIMP where asked)
#          exported as KIND with the options (None: gimp-file-save and the
#          defaults) gives what `dravello encode ARGS` gives: the same bytes,
#          and the same warnings as GIMP messages; or the same refusal as
#          GIMP's error.
# pack:    one layer per picture, named after its entry, all visible, the
#          converter's pixels; the message naming the entries left out.
# fails:   opening fails with the message, and GIMP goes on.
# ---------------------------------------------------------------------------

CASES = [
    # name, kind, input, details
    *[("open " + s, "open", s, {"png": s.rsplit(".", 1)[0] + ".png", "kept": kept})
      for s, kept in zip(SAMPLES, ["pgd depth=2 mask=0", "pgd depth=2 mask=1", "pgd depth=1 mask=0",
                                   "pid depth=2 mask=0", "psp depth=2 mask=0"])],
    *[("back " + s, "back", "back/" + s, {}) for s in SAMPLES + ["opaque-masked.pgd"]],
    ("export indexed", "export", "gradient.png", {"kind": "pgd", "args": []}),
    ("export rgb", "export", "gradient.png", {"kind": "pgd", "convert": "rgb", "args": []}),
    ("export grey", "export", "gradient.png", {"kind": "pgd", "convert": "grey", "args": []}),
    ("export alpha", "export", "masked.png", {"kind": "pgd", "args": []}),
    ("export green", "export", "green/masked.png", {"kind": "pgd", "args": []}),
    ("export 1-bit", "export", "mono.png", {"kind": "pgd", "options": {"depth": 1}, "args": ["--depth", "1"]}),
    ("export 1-bit greys", "export", "gradient.png",
     {"kind": "pgd", "options": {"depth": 1}, "args": ["--depth", "1"]}),
    ("export icon", "export", "icon.png", {"kind": "pid", "args": []}),
    ("export sprite", "export", "sprite.png", {"kind": "psp", "args": []}),
    ("export greys and colours", "export", "art/greys.png", {"kind": "pgd", "args": []}),
    ("export strict", "export", "art/greys.png", {"kind": "pgd", "options": {"strict": 1}, "args": ["--strict"]}),
    ("export width", "export", "art/width12.png", {"kind": "pgd", "args": []}),
    ("export pad", "export", "art/width12.png", {"kind": "pgd", "options": {"pad": 1}, "args": ["--pad"]}),
    ("export icon size", "export", "art/icon16.png", {"kind": "pid", "args": []}),
    ("export icon hole", "export", "art/icon-hole.png", {"kind": "pid", "args": []}),
    ("export sprite height", "export", "art/icon16.png", {"kind": "psp", "args": []}),
    ("export mask off", "export", "masked.png",
     {"kind": "pgd", "options": {"mask": 2}, "args": ["--mask", "off"]}),
    ("export mask at 1 bit", "export", "gradient.png",
     {"kind": "pgd", "options": {"depth": 1, "mask": 1}, "args": ["--depth", "1", "--mask", "on"]}),
    *[("pack " + p, "pack", p, {"names": SAMPLES, "pictures": SAMPLES}) for p in PACKS + ["game.dat"]],
    ("pack mixed", "pack", "mixed.par",
     {"names": [TITLE, "mono.pgd", "sprite.psp"], "pictures": ["gradient.pgd", "mono.pgd", "sprite.psp"],
      "message": "mixed.par: 1 entry holds no picture and is left out: readme.txt"}),
    ("fails hostile", "fails", "hostile.pgd",
     {"reason": "damaged picture: its header declares 32760 x 32767 pixels, 402,542,595 bytes of data, "
                "of which the file holds 0"}),
    ("fails cut", "fails", "cut.pgd", {"reason": "not a P/ECE picture"}),
    ("fails odd sprite", "fails", "odd.psp", {"reason": "not a P/ECE picture"}),
    ("fails broken pack", "fails", "broken.par", {"reason": "broken pack: its entry table does not fit the file"}),
    ("fails no pictures", "fails", "nopics.fpk",
     {"reason": "holds no P/ECE pictures",
      "message": "nopics.fpk: 1 entry holds no picture and is left out: readme.txt"}),
    # GIMP's own Paint Shop Pro loader says so; the plug-in would have said
    # "not a P/ECE picture", or opened 48 bytes as a sprite.
    ("fails paint shop pro", "fails", "paintshop.psp", {"reason": "Unsupported PSP file format version 1.0."}),
    ("open after the failures", "open", "icon.pid", {"png": "icon.png", "kept": "pid depth=2 mask=0"}),
]

# The cases of the installed package: GIMP finds the plug-in in its own
# plug-in folder.
INSTALLED_CASES = [case for case in CASES if case[0] in (
    "open masked.pgd", "back sprite.psp", "export greys and colours", "pack mixed", "fails paint shop pro")]

# The case of the run in Japanese: the plug-in's words from its catalog.
JAPANESE_CASES = [
    ("fails hostile", "fails", "hostile.pgd",
     {"template": "damaged picture: its header declares %d x %d pixels, %s bytes of data, of which the file "
                  "holds %s", "values": (32760, 32767, "402,542,595", "0")}),
]


def run(command, **options):
    return subprocess.run(command, check=False, capture_output=True, **options)


# ---------------------------------------------------------------------------
# Fixtures


def make_fixtures(work, converter, make_samples):
    work = os.path.abspath(work)
    files = os.path.join(work, "files")
    expected = os.path.join(work, "expected")
    for folder in (files, expected):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    made = run([make_samples, files, files], text=True)
    if made.returncode != 0:
        sys.exit("make_samples failed: " + made.stderr)

    def converter_run(*arguments):
        done = run([converter, *arguments], text=True)
        if done.returncode != 0:
            sys.exit(f"dravello {' '.join(arguments)} failed: {done.stderr}")

    # The converter's pixels, transparent pixels transparent; and once with
    # them in the transparent colour, which exports as transparent again.
    samples = [os.path.join(files, s) for s in SAMPLES]
    converter_run("convert", "-q", "--png-transparency", "--icons", "--sprites", "-o", files, *samples)
    os.makedirs(os.path.join(files, "green"))
    converter_run("convert", "-q", "-o", os.path.join(files, "green"), os.path.join(files, "masked.pgd"))

    # Pictures the encoder made, which opening and exporting give back; one
    # masked picture without a transparent pixel, whose mask only the
    # parasite remembers.
    back = os.path.join(files, "back")
    os.makedirs(back)
    for sample, arguments in zip(SAMPLES, [[], ["--mask", "on"], ["--depth", "1"], [], []]):
        stem, kind = sample.rsplit(".", 1)
        converter_run("encode", "-q", "--kind", kind, *arguments, os.path.join(files, stem + ".png"), "-o",
                      os.path.join(back, sample))
    opaque = os.path.join(work, "opaque")
    os.makedirs(opaque, exist_ok=True)
    converter_run("convert", "-q", "--force", "-o", os.path.join(opaque, "gradient.png"),
                  os.path.join(files, "gradient.pgd"))
    converter_run("encode", "-q", "--mask", "on", os.path.join(opaque, "gradient.png"), "-o",
                  os.path.join(back, "opaque-masked.pgd"))

    # Artwork the encoder warns about or refuses.
    art = os.path.join(files, "art")
    os.makedirs(art)
    greys = Image.new("RGB", (16, 8), (255, 255, 255))
    for x, colour in [(1, (100, 100, 100)), (2, (100, 100, 100)), (3, (200, 200, 200)), (5, (255, 0, 0)),
                      (6, (255, 0, 0)), (9, (0, 0, 255)), (12, (85, 85, 85)), (13, (0, 0, 0))]:
        greys.putpixel((x, 2), colour)
    greys.save(os.path.join(art, "greys.png"))
    Image.new("L", (12, 8), 170).save(os.path.join(art, "width12.png"))
    Image.new("L", (16, 16), 85).save(os.path.join(art, "icon16.png"))
    hole = Image.new("RGBA", (32, 32), (0, 0, 0, 255))
    hole.putpixel((5, 3), (0, 0, 0, 0))
    hole.save(os.path.join(art, "icon-hole.png"))

    # Packs the converter made: a Japanese entry name, and entries that are
    # no pictures; a pack cut inside its table; damaged and foreign files.
    staged = os.path.join(work, "staged")
    shutil.rmtree(staged, ignore_errors=True)
    os.makedirs(staged)
    shutil.copy(os.path.join(files, "gradient.pgd"), os.path.join(staged, TITLE))
    with open(os.path.join(staged, "readme.txt"), "w") as readme:
        readme.write("Title screen, then the sprites.\n")
    converter_run("pack", os.path.join(staged, TITLE), os.path.join(staged, "readme.txt"),
                  os.path.join(files, "mono.pgd"), os.path.join(files, "sprite.psp"), "-o",
                  os.path.join(files, "mixed.par"))
    converter_run("pack", os.path.join(staged, "readme.txt"), "-o", os.path.join(files, "nopics.fpk"))
    shutil.copy(os.path.join(files, "pictures.pva"), os.path.join(files, "game.dat"))  # as games name them
    with open(os.path.join(files, "pictures.par"), "rb") as pack:
        write(os.path.join(files, "broken.par"), pack.read()[:40])
    with open(os.path.join(files, "gradient.pgd"), "rb") as picture:
        write(os.path.join(files, "cut.pgd"), picture.read()[:1000])
    with open(os.path.join(files, "sprite.psp"), "rb") as sprite:
        write(os.path.join(files, "odd.psp"), sprite.read()[:25])
    write(os.path.join(files, "hostile.pgd"), HOSTILE)
    write(os.path.join(files, "paintshop.psp"), PAINT_SHOP_PRO)

    # The converter's answers to every export case: the file, its warnings,
    # or its refusal.
    for name, kind, source, details in CASES:
        if kind != "export":
            continue
        output = os.path.join(expected, slug(name) + "." + details["kind"])
        done = run([converter, "encode", "--kind", details["kind"], *details["args"],
                    os.path.join(files, source), "-o", output], text=True)
        with open(output + ".said", "w") as said:
            said.write(done.stderr)
        if done.returncode not in (0, 1):
            sys.exit(f"dravello encode for '{name}' ended with {done.returncode}: {done.stderr}")


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def slug(name):
    return re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")


# ---------------------------------------------------------------------------
# The batch


PRELUDE = """
(define out-folder "{out}")
(define (result name . lines)
  (let ((port (open-output-file (string-append out-folder "/" name ".txt"))))
    (for-each (lambda (line) (display line port) (newline port)) lines)
    (close-output-port port)))
(define (in-case name thunk)
  (gimp-message (string-append "dravello-case " name))
  (catch (result name "failed") (thunk)))
(define (kept image)
  (catch "none" (caddr (car (gimp-image-get-parasite image "dravello-picture")))))
(define (layer-line layer)
  (let ((place (layer-offsets layer)))
    (string-append (car (gimp-item-get-name layer)) "|" (number->string (car place)) "|"
                   (number->string (cadr place)) "|" (number->string (layer-width layer)) "|"
                   (number->string (layer-height layer)))))
(define (convert image how)
  (cond ((equal? how "rgb") (gimp-image-convert-rgb image))
        ((equal? how "grey") (gimp-image-convert-grayscale image))))
"""

GIMP2_PRELUDE = """
(define (open-file path) (car (gimp-file-load RUN-NONINTERACTIVE path path)))
(define (drawable image) (car (gimp-image-get-active-drawable image)))
(define (image-layers image) (vector->list (cadr (gimp-image-get-layers image))))
(define (layer-offsets layer) (gimp-drawable-offsets layer))
(define (layer-width layer) (car (gimp-drawable-width layer)))
(define (image-width image) (car (gimp-image-width image)))
(define (image-height image) (car (gimp-image-height image)))
(define (layer-height layer) (car (gimp-drawable-height layer)))
(define (base-type image) (car (gimp-image-base-type image)))
(define (colours image) (vector->list (cadr (gimp-image-get-colormap image))))
(define (save-file image path) (gimp-file-save RUN-NONINTERACTIVE image (drawable image) path path))
(define (save-png image path)
  (let* ((copy (car (gimp-image-duplicate image)))
         (layer (car (gimp-image-merge-visible-layers copy CLIP-TO-IMAGE))))
    (file-png-save RUN-NONINTERACTIVE copy layer path path 0 9 0 0 0 0 0)
    (gimp-image-delete copy)))
(define (export-pgd image path depth mask pad strict)
  (file-pece-pgd-save RUN-NONINTERACTIVE image (drawable image) path path depth mask pad strict))
(define (export-pid image path strict)
  (file-pece-pid-save RUN-NONINTERACTIVE image (drawable image) path path strict))
(define (export-psp image path pad strict)
  (file-pece-psp-save RUN-NONINTERACTIVE image (drawable image) path path pad strict))
"""

GIMP3_PRELUDE = """
(define (open-file path) (car (gimp-file-load RUN-NONINTERACTIVE path)))
(define (image-layers image) (vector->list (car (gimp-image-get-layers image))))
(define (layer-offsets layer) (gimp-drawable-get-offsets layer))
(define (layer-width layer) (car (gimp-drawable-get-width layer)))
(define (image-width image) (car (gimp-image-get-width image)))
(define (image-height image) (car (gimp-image-get-height image)))
(define (layer-height layer) (car (gimp-drawable-get-height layer)))
(define (base-type image) (car (gimp-image-get-base-type image)))
(define (colours image)
  (apply append (vector->list (car (gimp-palette-get-colors (car (gimp-image-get-palette image)))))))
(define (save-file image path) (gimp-file-save RUN-NONINTERACTIVE image path -1))
(define (save-png image path) (gimp-file-save RUN-NONINTERACTIVE image path -1))
(define (nick values value) (list-ref values value))
(define (export-pgd image path depth mask pad strict)
  (file-pece-pgd-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path #:options -1
                        #:depth (nick '("auto" "1" "2") depth) #:mask (nick '("auto" "on" "off") mask)
                        #:pad pad #:strict strict))
(define (export-pid image path strict)
  (file-pece-pid-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path #:options -1 #:strict strict))
(define (export-psp image path pad strict)
  (file-pece-psp-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path #:options -1
                        #:pad pad #:strict strict))
"""


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def case_scheme(name, kind, source, details, files, out):
    key = scheme_string(slug(name))
    path = scheme_string(os.path.join(files, source))
    if kind == "open":
        body = f"""(let ((image (open-file {path})))
          (save-png image {scheme_string(os.path.join(out, slug(name) + '.png'))})
          (result {key} "opened" (base-type image) (colours image) (kept image)
                  (length (image-layers image))))"""
    elif kind == "back":
        body = f"""(let ((image (open-file {path})))
          (save-file image {scheme_string(os.path.join(out, os.path.basename(source)))})
          (result {key} "exported"))"""
    elif kind == "export":
        target = scheme_string(os.path.join(out, slug(name) + "." + details["kind"]))
        options = details.get("options")
        if options is None:
            export = f"(save-file image {target})"
        else:
            pad, strict = options.get("pad", 0), options.get("strict", 0)
            export = {
                "pgd": f"(export-pgd image {target} {options.get('depth', 0)} {options.get('mask', 0)} {pad} "
                       f"{strict})",
                "pid": f"(export-pid image {target} {strict})",
                "psp": f"(export-psp image {target} {pad} {strict})",
            }[details["kind"]]
        body = f"""(let ((image (open-file {path})))
          (convert image {scheme_string(details.get('convert', ''))})
          {export}
          (result {key} "exported"))"""
    elif kind == "pack":
        body = f"""(let ((image (open-file {path})))
          (save-png image {scheme_string(os.path.join(out, slug(name) + '.png'))})
          (apply result {key} "opened" (image-width image) (image-height image)
                 (map layer-line (image-layers image))))"""
    else:
        body = f"""(begin (open-file {path}) (result {key} "opened"))"""
    return f"(in-case {key} (lambda () {body}))\n"


def write_batch(version, cases, files, out):
    script = os.path.join(out, "cases.scm")
    with open(script, "w", encoding="utf-8") as batch:
        batch.write(PRELUDE.format(out=out))
        batch.write(GIMP2_PRELUDE if version == "2" else GIMP3_PRELUDE)
        for case in cases:
            batch.write(case_scheme(*case, files, out))
        batch.write('(gimp-message "dravello-case end")\n')
    return script


def own_plug_ins(version, work):
    """GIMP's own plug-ins folder, or, to test the plug-in built here, a
    folder of links to every plug-in in it but an installed dravello, which
    would register the same procedures."""
    system = "/usr/lib/gimp/2.0/plug-ins" if version == "2" else "/usr/lib/x86_64-linux-gnu/gimp/3.0/plug-ins"
    root = "" if version == "2" else os.environ.get("DRAVELLO_TRIXIE_ROOT", os.path.join(REPO, "build/trixie-root"))
    links = os.path.join(work, f"gimp-{version}-plug-ins")
    shutil.rmtree(links, ignore_errors=True)
    os.makedirs(links)
    for name in os.listdir(root + system):
        if name != "dravello":
            os.symlink(os.path.join(system, name), os.path.join(links, name))
    return links


def gimp_command(version, work, plug_ins, script, language):
    profile = os.path.join(work, f"profile-{version}")
    gimprc = os.path.join(work, f"gimprc-{version}")
    system = "/usr/lib/gimp/2.0/plug-ins" if version == "2" else "/usr/lib/x86_64-linux-gnu/gimp/3.0/plug-ins"
    if plug_ins:
        system = own_plug_ins(version, work)
    with open(gimprc, "w") as rc:
        rc.write(f'(plug-in-path "{plug_ins + ":" if plug_ins else ""}{system}")\n')
    # GIMP 3's C library takes LANGUAGE only under a locale other than C.UTF-8.
    locale = "ja_JP.UTF-8" if language and version == "3" else "C.UTF-8"
    environment = [f"LANG={locale}", f"LANGUAGE={language or 'en'}"]
    load = f"(load {scheme_string(script)})"
    if version == "2":
        return (["env", f"GIMP2_DIRECTORY={profile}", *environment, "gimp-console-2.10", "-i", "-d", "-f",
                 f"--gimprc={gimprc}", "-b", load, "-b", "(gimp-quit 0)"])
    return (["bash", os.path.join(REPO, "tools/trixie-root.sh"), "run", "env", f"GIMP3_DIRECTORY={profile}",
             *environment, "gimp-console-3.0", "-i", "-n", "--quit", f"--gimprc={gimprc}",
             "--batch-interpreter=plug-in-script-fu-eval", "-b", load])


def sections(stderr):
    """What GIMP said during each case, by the case's name."""
    said = {}
    current = None
    for line in stderr.splitlines():
        marker = re.search(r"dravello-case (.*)$", line)
        if marker:
            current = marker.group(1).strip()
            said[current] = []
        elif current is not None and line.strip():
            said[current].append(line)
    return said


# ---------------------------------------------------------------------------
# The checks


def rgba_pixels(path):
    with Image.open(path) as image:
        rgba = image.convert("RGBA")
        return rgba.size, [(0, 0, 0, 0) if p[3] == 0 else p for p in rgba.getdata()]


def check_open(name, details, lines, files, out):
    if not lines or lines[0] != "opened":
        return f"did not open: {lines}"
    base, colours, kept, layers = lines[1], lines[2], lines[3], lines[4]
    if base != "(2)" and base != "2":
        return f"the image is of base type {base}, not indexed"
    with Image.open(os.path.join(files, details["png"])) as png:
        entries = png.getpalette()
    got = [int(v) for v in re.findall(r"\d+", colours)]
    if got != entries:
        return f"the palette is {got}, the converter's {entries}"
    if kept != details["kept"]:
        return f"the parasite says '{kept}', not '{details['kept']}'"
    if layers != "1":
        return f"{layers} layers"
    return same_pixels(os.path.join(out, slug(name) + ".png"), os.path.join(files, details["png"]))


def same_pixels(made, wanted):
    if not os.path.exists(made):
        return f"GIMP wrote no {os.path.basename(made)}"
    made_size, made_pixels = rgba_pixels(made)
    wanted_size, wanted_pixels = rgba_pixels(wanted)
    if made_size != wanted_size:
        return f"{made_size} pixels, the converter's {wanted_size}"
    for i, (a, b) in enumerate(zip(made_pixels, wanted_pixels)):
        if a != b:
            return f"pixel ({i % made_size[0]}, {i // made_size[0]}) is {a}, the converter's {b}"
    return None


def same_bytes(made, wanted):
    if not os.path.exists(made):
        return f"GIMP wrote no {os.path.basename(made)}"
    with open(made, "rb") as a, open(wanted, "rb") as b:
        got, want = a.read(), b.read()
    if got != want:
        at = next((i for i, (x, y) in enumerate(zip(got, want)) if x != y), min(len(got), len(want)))
        return f"{len(got)} bytes, not the {len(want)} wanted; the first difference at byte {at}"
    return None


def plug_in_notices(said, file_name):
    """The plug-in's notes and warnings about the file written as `file_name`."""
    found = []
    for line in said:
        at = line.find(file_name + ": ")
        if at >= 0 and re.match(r"(warning|note): ", line[at + len(file_name) + 2:]):
            found.append(line[at + len(file_name) + 2:])
    return found


def converter_words(stderr, source):
    """The converter's lines without its name and the input's: (notices, refusal)."""
    notices, refusal = [], None
    for line in stderr.splitlines():
        text = line[len("dravello: "):] if line.startswith("dravello: ") else line
        if text.startswith(source + ": "):
            text = text[len(source) + 2:]
        if re.match(r"(warning|note): ", text):
            notices.append(text)
        elif text:
            refusal = text
    return notices, refusal


def gimp_error(said):
    """The lines of GIMP's errors in a case's messages: the line that names
    the failed procedure (in GIMP's language) and the message after it."""
    lines = []
    for i, line in enumerate(said):
        if re.search(r"'(gimp-file-(load|save)|file-pece-[a-z-]+)'", line):
            lines.append(line)
            lines.extend(said[i + 1:i + 2])
    return lines


def check_export(name, details, lines, said, files, out, expected):
    wanted = os.path.join(expected, slug(name) + "." + details["kind"])
    with open(wanted + ".said") as said_file:
        notices, refusal = converter_words(said_file.read(), os.path.join(files, name_of(name)))
    made = os.path.join(out, slug(name) + "." + details["kind"])
    if os.path.exists(wanted):
        if lines != ["exported"]:
            return f"GIMP did not export it ({lines}): {gimp_error(said)}"
        fault = same_bytes(made, wanted)
        if fault:
            return fault
        got = plug_in_notices(said, os.path.basename(made))
        if got != notices:
            return f"GIMP said {got}, the converter {notices}"
        return None
    if lines != ["failed"] or os.path.exists(made):
        return f"GIMP exported what the converter refuses ({refusal})"
    if not any(line.strip() == refusal for line in gimp_error(said)):
        return f"GIMP's error is {gimp_error(said)}, the converter's '{refusal}'"
    return None


def name_of(case_name):
    source = next(c[2] for c in CASES if c[0] == case_name)
    return source


def check_pack(name, details, lines, said, files, out):
    if not lines or lines[0] != "opened":
        return f"did not open: {lines} {gimp_error(said)}"
    width, height = int(lines[1]), int(lines[2])
    layers = [line.split("|") for line in lines[3:]]
    names = [layer[0] for layer in layers]
    if names != details["names"]:
        return f"the layers are {names}, the entries {details['names']}"
    boxes = [tuple(int(v) for v in layer[1:]) for layer in layers]
    for i, (x, y, w, h) in enumerate(boxes):
        if x < 0 or y < 0 or x + w > width or y + h > height:
            return f"layer {names[i]} lies outside the {width} x {height} image"
        for j in range(i):
            a = boxes[j]
            if x < a[0] + a[2] and a[0] < x + w and y < a[1] + a[3] and a[1] < y + h:
                return f"layers {names[j]} and {names[i]} overlap"
    if width != max(b[0] + b[2] for b in boxes) or height != max(b[1] + b[3] for b in boxes):
        return f"the image is {width} x {height}, larger than its layers"
    # The image as GIMP exports it: every picture where its layer lies.
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for picture, (x, y, w, h) in zip(details["pictures"], boxes):
        with Image.open(os.path.join(files, picture.rsplit(".", 1)[0] + ".png")) as png:
            sheet.paste(png.convert("RGBA"), (x, y))
    sheet_path = os.path.join(out, slug(name) + "-wanted.png")
    sheet.save(sheet_path)
    fault = same_pixels(os.path.join(out, slug(name) + ".png"), sheet_path)
    if fault:
        return fault
    message = details.get("message")
    if message and not any(line.endswith(message) for line in said):
        return f"no message '{message}' among {said}"
    if not message and any("left out" in line for line in said):
        return f"a message of entries left out: {said}"
    return None


def check_fails(name, details, lines, said, translation):
    if lines != ["failed"]:
        return f"it did not fail: {lines}"
    if "template" in details:
        wanted = translation.gettext(details["template"]) % details["values"]
        if wanted == details["template"] % details["values"]:
            return "the catalog has no Japanese for the message"
    else:
        wanted = details["reason"]
    if not any(line.strip() == wanted for line in gimp_error(said)):
        return f"GIMP's error is {gimp_error(said)}, not '{wanted}'"
    if "not a P/ECE picture" not in wanted and any("not a P/ECE picture" in line for line in said):
        return f"the plug-in took it: {said}"
    message = details.get("message")
    if message and not any(line.endswith(message) for line in said):
        return f"no message '{message}' among {said}"
    return None


def run_cases(work, version, plug_ins, language, installed):
    work = os.path.abspath(work)
    files = os.path.join(work, "files")
    expected = os.path.join(work, "expected")
    run_name = f"{version}" + (f"-{language}" if language else "") + ("-installed" if installed else "")
    out = os.path.join(work, "out-" + run_name)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    cases = JAPANESE_CASES if language else INSTALLED_CASES if installed else CASES
    script = write_batch(version, cases, files, out)
    done = run(gimp_command(version, work, None if installed else plug_ins, script, language))
    stderr = done.stderr.decode("utf-8", "replace")
    with open(os.path.join(out, "gimp.log"), "w") as log:
        log.write(stderr)
    said = sections(stderr)
    catalog = os.path.join(plug_ins, "dravello", "locale", "ja", "LC_MESSAGES", "dravello.mo")
    translation = gettext.GNUTranslations(open(catalog, "rb")) if language else None

    passed = failed = 0
    label = f"GIMP {version}" + (f" ({language})" if language else "") + (" (installed)" if installed else "")
    for name, kind, source, details in cases:
        result_file = os.path.join(out, slug(name) + ".txt")
        lines = []
        if os.path.exists(result_file):
            with open(result_file, encoding="utf-8") as result:
                lines = result.read().splitlines()
        case_said = said.get(slug(name), [])
        if not lines:
            fault = "no result: GIMP stopped before it"
        elif kind == "open":
            fault = check_open(name, details, lines, files, out)
        elif kind == "back":
            fault = lines != ["exported"] and f"not exported: {gimp_error(case_said)}" or same_bytes(
                os.path.join(out, os.path.basename(source)), os.path.join(files, source))
        elif kind == "export":
            fault = check_export(name, details, lines, case_said, files, out, expected)
        elif kind == "pack":
            fault = check_pack(name, details, lines, case_said, files, out)
        else:
            fault = check_fails(name, details, lines, case_said, translation)
        if fault:
            failed += 1
            print(f"FAIL {label}: {name}: {fault}")
        else:
            passed += 1
            print(f"ok   {label}: {name}")
    if "end" not in said:
        failed += 1
        print(f"FAIL {label}: GIMP did not reach the end of the batch (exit status {done.returncode}); "
              f"its messages are in {out}/gimp.log")
    elif done.returncode != 0:
        failed += 1
        print(f"FAIL {label}: GIMP ended with exit status {done.returncode}; its messages are in {out}/gimp.log")
    if any("crashed" in line or "terminated" in line for line in stderr.splitlines()):
        failed += 1
        print(f"FAIL {label}: a plug-in crashed; see {out}/gimp.log")
    print(f"{label}: {passed} passed, {failed} failed")
    return failed == 0


def main():
    arguments = sys.argv[1:]
    if len(arguments) == 4 and arguments[0] == "fixtures":
        make_fixtures(*arguments[1:])
        return 0
    if len(arguments) >= 4 and arguments[0] == "run":
        options = arguments[4:]
        language = options[options.index("--language") + 1] if "--language" in options else None
        installed = "--installed" in options
        return 0 if run_cases(arguments[1], arguments[2], arguments[3], language, installed) else 1
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main())
