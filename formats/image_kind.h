// What recognition knows about the picture it looked at last.
#pragma once

#include <stdint.h>

enum ImageKind { Pgd, Icon, Sprite };

const uint32_t kPgdMagic = 0x50424D50u;  // "PMBP"
const int kPgdHeaderSize = 20;
const int kIconFileSize = 256;
const int kSpriteBlockSize = 24;  // one 8 x 8 column block
const int kSpriteHeight = 8;
const int kLargestDimension = 32767;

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
};

struct RgbQuad {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t reserved;
};

const int kPaletteEntries = 256;
const int kTransparentIndex = 4;

extern CurrentImageRecord CurrentImage;
extern RgbQuad DisplayPalette[kPaletteEntries];

inline ImageKind CurrentKind() {
  if (CurrentImage.iconFlag) return Icon;
  if (CurrentImage.spriteFlag) return Sprite;
  return Pgd;
}

inline bool CurrentImageMasked() {
  return CurrentKind() == Pgd && CurrentImage.depth == 2 && CurrentImage.maskFlag == 1;
}

inline uint32_t ReadLittle32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int16_t ReadLittle16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
