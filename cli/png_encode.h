// A decoded picture as a palettised PNG of the smallest depth that holds
// the palette entries its kind can use.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"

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
bool EncodePngWith(const DecodedPicture& picture, bool transparentEntry, const PngCompression& compression,
                   std::vector<uint8_t>* out, std::string* reason);

// Appends the PNG file to *out: just the palette entries the picture can
// use, rows from the top packed at PngBitDepth; with `transparentEntry`,
// palette entry 4 (when used) fully transparent through a tRNS chunk,
// compressed in the way that suits palette pictures. False with the reason
// on failure.
bool EncodePng(const DecodedPicture& picture, bool transparentEntry, std::vector<uint8_t>* out,
               std::string* reason);
