// A picture as the converter's PNG file, through the converter's own writer.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"

// Converts the recognised `picture` from `input` and encodes it as the
// converter does (with `transparentEntry`, palette entry 4 transparent). True
// with the file in *png (a platform buffer) and its size in *pngSize.
bool EncodePicturePng(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                      bool invertLevels, bool transparentEntry, uint8_t** png, uint32_t* pngSize);
