// A thumbnail as an 8-bit RGBA PNG file in memory, compressed for speed: a
// thumbnailer runs once a file, and its work should cost no more than its
// start.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct PngBytes {
  uint8_t* bytes;  // malloc'd; free with FreePngBytes
  size_t size;
};

// Encodes width x height RGBA pixels, rows from the top, 4 x width bytes
// apart. False when libpng fails or memory runs out.
bool EncodeRgbaPng(const uint8_t* rgba, int width, int height, PngBytes* png);
void FreePngBytes(PngBytes* png);
