// A picture's pixels as 32-bit colours, for the front ends whose hosts take
// colour rather than palette indices (thumbnails, GdkPixbuf, QImage). The
// one place the desktop parts turn the core's palette indices into colour.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"

// Byte order of a pixel in memory: R, G, B, A (GdkPixbuf, PNG) or B, G, R,
// A (a Windows DIB section, QImage::Format_ARGB32 on little-endian machines).
enum PixelByteOrder { kPixelsRgba, kPixelsBgra };

// Writes the picture `input` holds as width x height pixels of 4 bytes,
// rows from the top, `stride` bytes apart, into `pixels`: each pixel in its
// palette colour, opaque; transparent pixels (index 4) take alpha 0. Levels
// inverted with `invertLevels`, as ConvertPicturePixels does. The core's
// result: kPictureOk when the pixels are written.
int ConvertPictureColours(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                          bool invertLevels, PixelByteOrder order, uint8_t* pixels, uint64_t stride);
