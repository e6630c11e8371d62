// The image plug-in's conversion: the picture recognition left in
// CurrentImage, converted by the decoding layer into the pixel block of a
// bottom-up 8-bit DIB, with the host's progress callback after each row.
#pragma once

#include <stdint.h>

#include "formats/image_kind.h"
#include "formats/picture_decoder.h"
#include "host/plugin_api.h"

struct PictureLayout {
  ImageKind kind;
  int depth;    // 1 or 2
  bool masked;  // a mask plane follows the pixel data (2-bit PGD only)
  int width;    // a multiple of 8
  int height;
};

// The pixel data as far as they are there: bytes past `size` count as zero.
struct SourceBytes {
  const uint8_t* data;
  uint64_t size;
};

PictureLayout CurrentLayout();

// The decoding layer's description of a picture of this layout.
PictureDescription DescriptionOfLayout(const PictureLayout& layout);

// Bytes of pixel data (and mask plane) the layout calls for.
uint64_t PictureDataSize(const PictureLayout& layout);

// Bytes of the pixel block: one per pixel.
inline uint64_t PixelBlockSize(const PictureLayout& layout) {
  return static_cast<uint64_t>(layout.width) * static_cast<uint64_t>(layout.height);
}

// Writes every pixel's index (0 to 4) into `pixels`, PixelBlockSize bytes,
// the top row last. PGD pictures and icons report each row to `progress`
// when it is set. Returns kResultSuccess, or kResultStopped when the host
// asked to stop.
int ConvertPicture(const PictureLayout& layout, SourceBytes source, bool invert, uint8_t* pixels,
                   ProgressProc progress, intptr_t userData);
