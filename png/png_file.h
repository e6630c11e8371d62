// A palettised picture of the handheld as a PNG file of the smallest palette
// depth that holds the entries its kind can use. The converter and the web
// page write their PNG files through here, so both give the same bytes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/picture_decoder.h"

// The picture to write: one palette index a pixel, rows `stride` bytes
// apart, in the order `order` says; the first `usedEntries` entries of
// `palette` go into the file.
struct PalettePicture {
  int width;
  int height;
  int usedEntries;  // 2, 4 or 5
  const PictureColour* palette;
  const uint8_t* pixels;
  uint64_t stride;
  PictureRowOrder order;
};

// Bits per pixel of the PNG for a picture that uses `usedEntries` palette
// entries: 1 for 2 entries, 2 for 4, 4 for 5.
int PngBitDepth(int usedEntries);

// How the rows are compressed: libpng's row filters (PNG_FILTER_NONE,
// PNG_ALL_FILTERS, ...) and zlib's level and strategy.
struct PngCompression {
  int filters;
  int level;
  int strategy;
};

// Appends the PNG file made with `compression` to *out, as EncodePng does.
// False with the reason on failure.
bool EncodePngWith(const PalettePicture& picture, bool transparentEntry, const PngCompression& compression,
                   std::vector<uint8_t>* out, std::string* reason);

// Appends the PNG file to *out: just the palette entries the picture can
// use, rows from the top packed at PngBitDepth; with `transparentEntry`,
// palette entry 4 (when used) fully transparent through a tRNS chunk,
// compressed in the way that suits palette pictures. False with the reason
// on failure.
bool EncodePng(const PalettePicture& picture, bool transparentEntry, std::vector<uint8_t>* out,
               std::string* reason);
