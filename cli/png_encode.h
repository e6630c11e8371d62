// A decoded picture as an 8-bit palettised PNG.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"

// Appends the PNG file to *out: the palette entries the picture can use, rows
// from the top; with `transparentEntry`, palette entry 4 (when used) fully
// transparent through a tRNS chunk. False with the reason on failure.
bool EncodePng(const DecodedPicture& picture, bool transparentEntry, std::vector<uint8_t>* out,
               std::string* reason);
