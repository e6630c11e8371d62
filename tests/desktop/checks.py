"""What the desktop's test scripts share: the tally of their checks, and a
pixbuf's pixels as plain RGBA rows."""

import sys

passed = 0
failed = 0


def check(ok, what):
    """Counts one check; a failed one is printed at once."""
    global passed, failed
    if ok:
        passed += 1
    else:
        failed += 1
        print("FAIL: " + what, flush=True)
    return ok


def summary():
    """Prints "N passed, N failed"; the exit status, 1 when any failed."""
    print("%d passed, %d failed" % (passed, failed))
    sys.stdout.flush()
    return 1 if failed else 0


def rgba_of(pixbuf):
    """The pixbuf's pixels as (width, height, RGBA rows without padding)."""
    if not pixbuf.get_has_alpha():
        pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
    width, height, stride = pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride()
    data = pixbuf.read_pixel_bytes().get_data()
    return width, height, b"".join(data[y * stride: y * stride + 4 * width] for y in range(height))
