// One picture held in memory, decoded by the core's decoding layer into the
// rows of an 8-bit bottom-up DIB: the converter's BMP files take them as they
// are, its PNG files from the last row to the first.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "formats/picture_decoder.h"
#include "png/png_file.h"

struct DecodedPicture {
  PictureDescription description;  // width, height, palette, used entries
  // One palette index a pixel, bottom row first, rows `width` apart; not
  // cleared first, as the conversion writes every byte.
  std::unique_ptr<uint8_t[]> pixels;
  uint64_t pixelBytes;
};

// What the `size` bytes at `bytes`, a whole file or pack entry, are under
// `settings`.
PictureDescription DescribeInput(const uint8_t* bytes, uint64_t size, const PictureSettings& settings);

// Whether a description is of a picture that can be converted: recognised,
// and with pixels (an empty file passes as a sprite of width 0).
bool IsConvertible(const PictureDescription& description);

// Decodes the picture `description` tells of (from DescribeInput over the
// same bytes). `rowDone` hears of every row. False with the reason for the
// user.
bool DecodePicture(const PictureDescription& description, const uint8_t* bytes, uint64_t size,
                   bool invertLevels, PictureRowDone rowDone, DecodedPicture* picture, std::string* reason);

// The decoded picture as the PNG writer takes it.
PalettePicture PalettePictureOf(const DecodedPicture& picture);
