// The handheld's three picture formats: the kinds and their fixed sizes;
// their fields are little-endian.
#pragma once

#include <stdint.h>

#include "formats/little_endian.h"

enum ImageKind { Pgd, Icon, Sprite };

const uint32_t kPgdMagic = 0x50424D50u;  // "PMBP"
const int kPgdHeaderSize = 20;
const int kIconFileSize = 256;
const int kIconSide = 32;
const int kSpriteBlockSize = 24;  // one 8 x 8 column block
const int kSpriteHeight = 8;
const int kLargestDimension = 32767;

// A palette entry in a DIB's byte order.
struct RgbQuad {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t reserved;
};

const int kPaletteEntries = 256;
const int kTransparentIndex = 4;
