// A decoded picture as a BMP file: an 8-bit bottom-up DIB, as the image
// plug-in hands it to a viewer, behind a 14-byte file header.
#pragma once

#include <stdint.h>

#include <string>

#include "formats/bitmap_header.h"
#include "formats/picture_decoder.h"

// File header, BITMAPINFOHEADER and all 256 palette entries; the bottom-up
// rows of the decoded picture follow them unchanged.
const int kBmpHeadersSize = kBitmapFileHeaderBytes + kBitmapHeaderBytes + 4 * kPaletteEntries;

// Fills `headers` for the picture. False with the reason when the file would
// be too large for the format.
bool BuildBmpHeaders(const PictureDescription& picture, uint8_t headers[kBmpHeadersSize],
                     std::string* reason);
