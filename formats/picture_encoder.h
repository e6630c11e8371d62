// P/ECE pictures made from pixel levels: PGD pictures (1-bit, 2-bit, 2-bit
// with a mask plane), PID icons and PSP sprites.
//
// The decoder's exact inverse, in the decoder's shape: the caller describes
// the picture it wants, asks for the file's size, and hands over a buffer of
// that size; nothing is allocated, kept or read from a file.
#pragma once

#include <stdint.h>

#include "formats/picture_format.h"

// One byte a pixel: a device level 0-3 (the value the file holds; the
// plug-in shows level v as grey 3 - v by default, so 0 is white), or
// kLevelTransparent. A 1-bit picture writes level 0 and transparent pixels
// as bit 0 (its background) and levels 1-3 as bit 1.
const uint8_t kLevelTransparent = 4;

enum PictureEncodeResult {
  kEncodeOk = 0,
  kEncodeBadShape = 1,           // no such picture: depth not 1 or 2, a mask with depth 1, an empty side
  kEncodeWidthNotMultiple = 2,   // a PGD or PSP whose width is not a multiple of 8
  kEncodeWrongIconSize = 3,      // a PID that is not 32 x 32
  kEncodeWrongSpriteHeight = 4,  // a PSP that is not 8 rows high
  kEncodeTooLarge = 5,           // a side beyond the 16-bit header fields (32767)
  kEncodeTransparentPixel = 6,   // a transparent pixel in a picture without transparency
  kEncodeBadLevel = 7,           // a pixel value above kLevelTransparent
  kEncodeBufferTooSmall = 8,     // the caller's buffer is smaller than EncodedPictureSize says
};

// The picture to make. `masked` is for a 2-bit PGD only; a sprite always
// has its transparency plane and an icon never has one.
struct PictureShape {
  ImageKind kind;
  int depth;  // 1 or 2 for a PGD; 2 for an icon or a sprite
  bool masked;
  int width;
  int height;
};

// The caller's pixels: `height` rows of `width` bytes, top row first, rows
// `stride` bytes apart.
struct PictureLevels {
  const uint8_t* pixels;
  uint64_t stride;
};

// Where a refused pixel is, counted from the top left.
struct PixelPosition {
  int x;
  int y;
};

// Checks the shape and gives the file's size in *size: a PGD's 20-byte
// header and its data, 256 for an icon, 24 bytes per 8 columns for a
// sprite. kEncodeOk or the shape's fault.
int EncodedPictureSize(const PictureShape& shape, uint64_t* size);

// Whether `shape` can hold transparent pixels: a masked PGD or a sprite.
bool ShapeHoldsTransparency(const PictureShape& shape);

// Writes the file into `out` (`outSize` bytes, at least
// EncodedPictureSize's). Transparent pixels write 0 in the pixel planes and
// are hidden by the mask or transparency plane. Nothing but the bytes the
// size covers is written. kEncodeOk, the shape's fault, kEncodeBufferTooSmall,
// or kEncodeTransparentPixel / kEncodeBadLevel with the first such pixel
// (in row order) in *where when `where` is not null.
int EncodePicture(const PictureShape& shape, const PictureLevels& levels, uint8_t* out, uint64_t outSize,
                  PixelPosition* where);
