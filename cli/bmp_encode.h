// A decoded picture as a BMP file: the DIB behind a 14-byte file header.
#pragma once

#include <stdint.h>

#include <string>

#include "cli/decode_picture.h"

// File header, BITMAPINFOHEADER and all 256 palette entries; the bottom-up
// rows of the pixel block follow them unchanged.
const int kBmpHeadersSize = 14 + 40 + 4 * 256;

// Fills `headers` for `picture`. False with the reason when the file would
// be too large for the format.
bool BuildBmpHeaders(const DecodedPicture& picture, uint8_t headers[kBmpHeadersSize], std::string* reason);
