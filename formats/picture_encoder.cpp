// The bytes of PGD, PID and PSP files from pixel levels, laid out exactly as
// picture_decoder.cpp reads them.
#include "formats/picture_encoder.h"

#include <string.h>

namespace {

const uint32_t kPgdSizeLimit = 0xFFFFFFFFu;

int CheckShape(const PictureShape& shape) {
  if (shape.width <= 0 || shape.height <= 0) return kEncodeBadShape;
  switch (shape.kind) {
    case Pgd:
      if (shape.depth != 1 && shape.depth != 2) return kEncodeBadShape;
      if (shape.depth == 1 && shape.masked) return kEncodeBadShape;
      if (shape.width > kLargestDimension || shape.height > kLargestDimension) return kEncodeTooLarge;
      if (shape.width % 8 != 0) return kEncodeWidthNotMultiple;
      return kEncodeOk;
    case Icon:
      if (shape.depth != 2 || shape.masked) return kEncodeBadShape;
      if (shape.width != kIconSide || shape.height != kIconSide) return kEncodeWrongIconSize;
      return kEncodeOk;
    case Sprite:
      if (shape.depth != 2) return kEncodeBadShape;
      if (shape.width > kLargestDimension) return kEncodeTooLarge;
      if (shape.height != kSpriteHeight) return kEncodeWrongSpriteHeight;
      if (shape.width % 8 != 0) return kEncodeWidthNotMultiple;
      return kEncodeOk;
  }
  return kEncodeBadShape;
}

// Bytes of pixel data (and mask plane) after a PGD's header.
uint64_t PgdDataSize(const PictureShape& shape) {
  const uint64_t pixels = static_cast<uint64_t>(shape.width) * static_cast<uint64_t>(shape.height);
  if (shape.depth == 1) return pixels / 8;
  return shape.masked ? pixels / 4 + pixels / 8 : pixels / 4;
}

// Finds the first pixel the shape cannot hold before anything is written,
// so that a refused picture leaves the buffer as it was. A row is first
// tested as a whole (a loop the compiler vectorises); only a row with a
// value the shape cannot take is walked pixel by pixel.
int CheckPixels(const PictureShape& shape, const PictureLevels& levels, PixelPosition* where) {
  // A 1-bit picture writes a transparent pixel as its background.
  const bool transparencyHeld = ShapeHoldsTransparency(shape) || (shape.kind == Pgd && shape.depth == 1);
  const uint8_t highest = transparencyHeld ? kLevelTransparent : kLevelTransparent - 1;
  for (int y = 0; y < shape.height; ++y) {
    const uint8_t* row = levels.pixels + static_cast<uint64_t>(y) * levels.stride;
    uint8_t beyond = 0;
    for (int x = 0; x < shape.width; ++x) beyond |= row[x] > highest;
    if (beyond == 0) continue;
    for (int x = 0; x < shape.width; ++x) {
      if (row[x] <= highest) continue;
      if (where != nullptr) *where = PixelPosition{x, y};
      return row[x] > kLevelTransparent ? kEncodeBadLevel : kEncodeTransparentPixel;
    }
  }
  return kEncodeOk;
}

// Eight pixel values as one word, the leftmost in the lowest byte.
inline uint64_t EightValues(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t word;
  memcpy(&word, p, sizeof word);
  return word;
#else
  uint64_t word = 0;
  for (int k = 7; k >= 0; --k) word = word << 8 | p[k];
  return word;
#endif
}

const uint64_t kLowBits = 0x0101010101010101u;

// Bit 0 of each of the eight bytes gathered into one byte: the leftmost
// byte's in bit 7 (rows of a PGD), or in bit 0 (a sprite's planes). Each
// product term lands on its own bit, so no carry mixes them.
inline uint8_t GatherLeftmostHigh(uint64_t bits) {
  return static_cast<uint8_t>((bits * 0x8040201008040201u) >> 56);
}
inline uint8_t GatherLeftmostLow(uint64_t bits) {
  return static_cast<uint8_t>((bits * 0x0102040810204080u) >> 56);
}

// Four 2-bit levels (bytes of 0-3) into one byte, the leftmost in bits 7-6.
inline uint8_t PackFourLevels(uint64_t levels) {
  const uint64_t kSpread = (uint64_t(1) << 30) | (uint64_t(1) << 20) | (uint64_t(1) << 10) | 1u;
  return static_cast<uint8_t>((levels & 0x03030303u) * kSpread >> 24);
}

// One row of 1-bit pixels: the leftmost in bit 7, level 0 and transparent
// pixels (4, whose low bits are 0) as 0.
void OneBitRow(const uint8_t* row, int width, uint8_t* out) {
  for (int n = 0; n < width / 8; ++n) {
    const uint64_t values = EightValues(row + 8 * n);
    out[n] = GatherLeftmostHigh((values | values >> 1) & kLowBits);
  }
}

// One row of 2-bit pixels, the leftmost in bits 7-6 (a transparent pixel,
// 4, has low bits 0); and, when `mask` is not null, its mask row, 1 for a
// shown pixel, the leftmost in bit 7.
void TwoBitRow(const uint8_t* row, int width, uint8_t* out, uint8_t* mask) {
  for (int n = 0; n < width / 8; ++n) {
    const uint64_t values = EightValues(row + 8 * n);
    out[2 * n] = PackFourLevels(values);
    out[2 * n + 1] = PackFourLevels(values >> 32);
    if (mask != nullptr) mask[n] = GatherLeftmostHigh(~(values >> 2) & kLowBits);
  }
}

void WritePgd(const PictureShape& shape, const PictureLevels& levels, uint64_t fileSize, uint8_t* out) {
  memset(out, 0, kPgdHeaderSize);
  StoreLittle32(out, kPgdMagic);
  StoreLittle32(out + 4, static_cast<uint32_t>(fileSize));
  out[8] = static_cast<uint8_t>(shape.depth);
  out[9] = shape.masked ? 1 : 0;
  StoreLittle16(out + 10, static_cast<uint16_t>(shape.width));
  StoreLittle16(out + 12, static_cast<uint16_t>(shape.height));
  // Bytes 14 and 15 are ignored by readers; they stay 0.
  StoreLittle32(out + 16, static_cast<uint32_t>(fileSize - kPgdHeaderSize));
  uint8_t* data = out + kPgdHeaderSize;
  const uint64_t rowBytes = static_cast<uint64_t>(shape.width) * static_cast<uint64_t>(shape.depth) / 8;
  uint8_t* maskPlane = data + rowBytes * static_cast<uint64_t>(shape.height);
  for (int y = 0; y < shape.height; ++y) {
    const uint8_t* row = levels.pixels + static_cast<uint64_t>(y) * levels.stride;
    uint8_t* target = data + static_cast<uint64_t>(y) * rowBytes;
    if (shape.depth == 1) {
      OneBitRow(row, shape.width, target);
    } else {
      uint8_t* mask = shape.masked ? maskPlane + static_cast<uint64_t>(y) * (rowBytes / 2) : nullptr;
      TwoBitRow(row, shape.width, target, mask);
    }
  }
}

// Column blocks of 8 x 8 pixels, each row three bytes: high bits, low bits,
// transparency; bit k is pixel k from the left. A transparent pixel (4) has
// both level bits 0.
void WriteSprite(const PictureShape& shape, const PictureLevels& levels, uint8_t* out) {
  for (int i = 0; i < shape.width / 8; ++i) {
    uint8_t* block = out + static_cast<uint64_t>(i) * kSpriteBlockSize;
    for (int j = 0; j < kSpriteHeight; ++j) {
      const uint64_t values = EightValues(levels.pixels + static_cast<uint64_t>(j) * levels.stride +
                                          8u * static_cast<uint64_t>(i));
      block[3 * j] = GatherLeftmostLow(values >> 1 & kLowBits);
      block[3 * j + 1] = GatherLeftmostLow(values & kLowBits);
      block[3 * j + 2] = GatherLeftmostLow(values >> 2 & kLowBits);
    }
  }
}

}  // namespace

bool ShapeHoldsTransparency(const PictureShape& shape) {
  return shape.kind == Sprite || (shape.kind == Pgd && shape.depth == 2 && shape.masked);
}

int EncodedPictureSize(const PictureShape& shape, uint64_t* size) {
  *size = 0;
  const int fault = CheckShape(shape);
  if (fault != kEncodeOk) return fault;
  switch (shape.kind) {
    case Pgd:
      *size = kPgdHeaderSize + PgdDataSize(shape);
      if (*size > kPgdSizeLimit) return kEncodeTooLarge;  // cannot happen within 32767 x 32767
      break;
    case Icon:
      *size = kIconFileSize;
      break;
    case Sprite:
      *size = static_cast<uint64_t>(shape.width) / 8 * kSpriteBlockSize;
      break;
  }
  return kEncodeOk;
}

int EncodePicture(const PictureShape& shape, const PictureLevels& levels, uint8_t* out, uint64_t outSize,
                  PixelPosition* where) {
  uint64_t size = 0;
  int result = EncodedPictureSize(shape, &size);
  if (result != kEncodeOk) return result;
  if (out == nullptr || outSize < size) return kEncodeBufferTooSmall;
  if (levels.pixels == nullptr || levels.stride < static_cast<uint64_t>(shape.width)) return kEncodeBadShape;
  result = CheckPixels(shape, levels, where);
  if (result != kEncodeOk) return result;
  if (shape.kind == Sprite) {
    WriteSprite(shape, levels, out);
  } else if (shape.kind == Icon) {
    // An icon is a 2-bit PGD's data without the header.
    uint8_t* rowsOut = out;
    for (int y = 0; y < kIconSide; ++y)
      TwoBitRow(levels.pixels + static_cast<uint64_t>(y) * levels.stride, kIconSide, rowsOut + y * 8,
                nullptr);
  } else {
    WritePgd(shape, levels, size, out);
  }
  return kEncodeOk;
}
