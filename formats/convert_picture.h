// The image plug-in's conversion: a recognised picture converted by the
// decoding layer into the pixel block of a bottom-up 8-bit DIB, with the
// host's progress callback after each row.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"
#include "host/plugin_api.h"

// Bytes of the pixel block: one per pixel.
inline uint64_t PixelBlockSize(const PictureDescription& picture) {
  return static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
}

// Writes every pixel's index (0 to 4) into `pixels`, PixelBlockSize bytes,
// the top row last, from the `size` bytes of pixel data at `data` (the
// bytes from the picture's dataOffset on; past them everything counts as
// zero). PGD pictures and icons report each row to `progress` when it is
// set. Returns kResultSuccess, or kResultStopped when the host asked to stop.
int ConvertPicture(const PictureDescription& picture, const uint8_t* data, uint64_t size, bool invert,
                   uint8_t* pixels, ProgressProc progress, intptr_t userData);
