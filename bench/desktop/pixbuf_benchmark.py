"""The gdk-pixbuf loader's time per picture against gdk-pixbuf's own PNG
loader on the converter's PNG of the same picture.

  pixbuf_benchmark.py ROUNDS PICTURE:PNG...

Each round loads every picture file and its PNG once each, in turns, with
GdkPixbuf.Pixbuf.new_from_file (type detection, reading and decoding, as a
viewer opens a file); prints the median of each per picture and their
ratio, and the ratio of the sums of the medians.
"""

import statistics
import sys
import time

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402


def load_time(path):
    start = time.perf_counter()
    GdkPixbuf.Pixbuf.new_from_file(path)
    return time.perf_counter() - start


def main():
    rounds = int(sys.argv[1])
    pairs = [argument.split(":", 1) for argument in sys.argv[2:]]
    print("%-16s %12s %12s %7s" % ("picture", "ours", "PNG", "ratio"))
    ours_total = png_total = 0.0
    for picture, png in pairs:
        ours, theirs = [], []
        for _ in range(rounds):
            ours.append(load_time(picture))
            theirs.append(load_time(png))
        a, b = statistics.median(ours), statistics.median(theirs)
        ours_total += a
        png_total += b
        print("%-16s %9.1f us %9.1f us %6.2fx" % (picture.rsplit("/", 1)[-1], a * 1e6, b * 1e6, a / b))
    print("%-16s %9.1f us %9.1f us %6.2fx" % ("per picture", ours_total / len(pairs) * 1e6,
                                               png_total / len(pairs) * 1e6, ours_total / png_total))


if __name__ == "__main__":
    main()
