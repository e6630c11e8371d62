"""Packs PNG pictures into one Windows icon (.ico), each kept as PNG, which
Windows reads in icons since Vista.

    make_icon.py OUT.ico SIDE:PICTURE.png...
"""
import struct
import sys


def main():
    out, pictures = sys.argv[1], sys.argv[2:]
    images = []
    for item in pictures:
        side, path = item.split(":", 1)
        with open(path, "rb") as file:
            images.append((int(side), file.read()))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for side, data in images:
        stored = 0 if side >= 256 else side
        entries += struct.pack("<BBBBHHII", stored, stored, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as file:
        file.write(header + entries + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
