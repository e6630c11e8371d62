// The handheld's three picture formats: the kinds, their fixed sizes and the
// byte order of their fields.
#pragma once

#include <stdint.h>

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

inline uint32_t ReadLittle32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int16_t ReadLittle16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
