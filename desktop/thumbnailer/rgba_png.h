// A thumbnail as an 8-bit RGBA PNG file in memory, written for speed: a
// thumbnailer runs once a file, and its work should cost no more than its
// start.
//
// Thumbnails are made of repeats: an enlarged picture of blocks of equal
// pixels, and the handheld's pictures of four levels of grey. The rows are
// enlarged as they are written (filter type None) into one deflate block of
// the fixed codes: the repeats of an enlarged row, and a row equal to the
// row above, as one copy of it; in a row each stretch of pixels equal to
// the pixels left of them or above them as a copy, other pixels as
// literals. zlib gives the checksums. Its compressor, asked for its
// fastest, took several times as long over the large thumbnails (it slides
// its window over every byte) for files a little smaller.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct PngBytes {
  uint8_t* bytes;  // malloc'd; free with FreePngBytes
  size_t size;
};

// width x height RGBA pixels, rows from the top, 4 x width bytes apart, to
// be written enlarged `factor` times (each pixel a factor x factor block).
struct RgbaPicture {
  const uint8_t* pixels;
  int width;
  int height;
  int factor;
};

// The widest file, in pixels: a row lies within a deflate copy's reach of
// the next.
const int kPngWidestRow = 8191;

// Encodes the picture; false when memory runs out or its enlarged size is
// out of range.
bool EncodeRgbaPng(const RgbaPicture& picture, PngBytes* png);
void FreePngBytes(PngBytes* png);
