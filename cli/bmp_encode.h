// A decoded picture as a BMP file: the DIB behind a 14-byte file header.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"

// Appends the BMP file to *out: file header, BITMAPINFOHEADER, all 256
// palette entries and the bottom-up rows, exactly as decoded. False with the
// reason when the file would be too large for the format.
bool EncodeBmp(const DecodedPicture& picture, std::vector<uint8_t>* out, std::string* reason);
