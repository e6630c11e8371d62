// A described picture as 32-bit pixels, for every front end that shows it
// in full colour: a canvas (RGBA), GdkPixbuf (RGBA), QImage's ARGB32 and a
// WIC or thumbnail bitmap (both BGRA in memory).
//
// Two steps, in the shape of the decoding layer: PictureColoursOf gives the
// colour of each palette index a pixel can take, and ConvertPictureColours
// writes the pixels into rows the caller owns. Nothing is kept between calls
// and nothing is allocated.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"

struct PictureColours {
  PictureColour entry[kPictureColourCount];
};

// The picture's colours (its description's palette), every one opaque; with
// `transparentClear` the transparent index of a picture that has transparent
// pixels (a masked PGD or a sprite) takes alpha 0, keeping its colour.
PictureColours PictureColoursOf(const PictureDescription& picture, bool transparentClear);

// Byte order of one pixel in memory.
enum PixelByteOrder { kPixelsRgba, kPixelsBgra };

// Where the pixels go: `pixels` holds PictureRowsSize(picture, stride) bytes
// of a picture four times as wide, that is (height - 1) x stride + 4 x width;
// each row is `width` pixels of four bytes, rows `stride` bytes apart (at
// least 4 x width), the top row first or last as `order` says.
struct PixelRows {
  uint8_t* pixels;
  uint64_t stride;
  PictureRowOrder order;
  PixelByteOrder bytes;
};

// Bytes the caller's rows take.
uint64_t PixelRowsSize(const PictureDescription& picture, uint64_t stride);

// Converts the picture `input` holds (as ConvertPicturePixels does, with
// `invertLevels`, missing bytes counted as zero) and writes each pixel in
// its colour. `rowDone` hears of the rows as ConvertPicturePixels tells
// them. kPictureOk, kPictureStopped, kPictureEmpty, kPictureNotRecognised,
// or kPictureBadRows (a stride narrower than 4 x width).
int ConvertPictureColours(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                          bool invertLevels, const PictureColours& colours, const PixelRows& rows,
                          PictureRowDone rowDone, void* context);
