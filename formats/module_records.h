// The image plug-in's module records: what recognition looked at last, and
// the palette every delivered bitmap's palette is copied from.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"
#include "formats/picture_format.h"

// The 20 bytes at the start of a PGD file, as read (little-endian).
struct PgdHeader {
  uint8_t bytes[kPgdHeaderSize];
};

struct CurrentImageRecord {
  PgdHeader header;
  bool iconFlag;
  bool spriteFlag;
  int depth;         // 1 or 2
  uint8_t maskFlag;  // a 2-bit PGD keeps its byte; only 1 means a mask plane follows
  int16_t width;
  int16_t height;
  // What the decoding layer recognised, as it described it: the conversion
  // takes it as it is.
  PictureDescription picture;
};

extern CurrentImageRecord CurrentImage;
extern RgbQuad DisplayPalette[kPaletteEntries];

// The kind as the record's flags tell it.
inline ImageKind CurrentKind() {
  if (CurrentImage.iconFlag) return Icon;
  if (CurrentImage.spriteFlag) return Sprite;
  return Pgd;
}
