// The bytes of PGD, PID and PSP files from pixel levels, laid out exactly as
// picture_decoder.cpp reads them.
#include "formats/picture_encoder.h"

#include <string.h>

namespace {

const uint32_t kPgdSizeLimit = 0xFFFFFFFFu;

void PutLittle32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutLittle16(uint8_t* p, int value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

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
// so that a refused picture leaves the buffer as it was.
int CheckPixels(const PictureShape& shape, const PictureLevels& levels, PixelPosition* where) {
  const bool transparencyHeld = ShapeHoldsTransparency(shape);
  for (int y = 0; y < shape.height; ++y) {
    const uint8_t* row = levels.pixels + static_cast<uint64_t>(y) * levels.stride;
    for (int x = 0; x < shape.width; ++x) {
      const uint8_t value = row[x];
      if (value < kLevelTransparent) continue;
      int fault = 0;
      if (value > kLevelTransparent) {
        fault = kEncodeBadLevel;
      } else if (!transparencyHeld && !(shape.kind == Pgd && shape.depth == 1)) {
        // A 1-bit picture writes a transparent pixel as its background.
        fault = kEncodeTransparentPixel;
      }
      if (fault != 0) {
        if (where != nullptr) *where = PixelPosition{x, y};
        return fault;
      }
    }
  }
  return kEncodeOk;
}

// One row of 1-bit pixels: the leftmost in bit 7, level 0 and transparent
// pixels as 0.
void OneBitRow(const uint8_t* row, int width, uint8_t* out) {
  for (int n = 0; n < width / 8; ++n) {
    uint8_t byte = 0;
    for (int k = 0; k < 8; ++k) {
      const uint8_t value = row[8 * n + k];
      byte = static_cast<uint8_t>(byte << 1 | (value != 0 && value != kLevelTransparent ? 1 : 0));
    }
    out[n] = byte;
  }
}

// One row of 2-bit pixels, the leftmost in bits 7-6; and, when `mask` is not
// null, its mask row, 1 for a shown pixel, the leftmost in bit 7.
void TwoBitRow(const uint8_t* row, int width, uint8_t* out, uint8_t* mask) {
  for (int n = 0; n < width / 4; ++n) {
    uint8_t byte = 0;
    for (int k = 0; k < 4; ++k) {
      const uint8_t value = row[4 * n + k];
      byte = static_cast<uint8_t>(byte << 2 | (value == kLevelTransparent ? 0 : value));
    }
    out[n] = byte;
  }
  if (mask == nullptr) return;
  for (int n = 0; n < width / 8; ++n) {
    uint8_t byte = 0;
    for (int k = 0; k < 8; ++k)
      byte = static_cast<uint8_t>(byte << 1 | (row[8 * n + k] != kLevelTransparent));
    mask[n] = byte;
  }
}

void WritePgd(const PictureShape& shape, const PictureLevels& levels, uint64_t fileSize, uint8_t* out) {
  memset(out, 0, kPgdHeaderSize);
  PutLittle32(out, kPgdMagic);
  PutLittle32(out + 4, static_cast<uint32_t>(fileSize));
  out[8] = static_cast<uint8_t>(shape.depth);
  out[9] = shape.masked ? 1 : 0;
  PutLittle16(out + 10, shape.width);
  PutLittle16(out + 12, shape.height);
  // Bytes 14 and 15 are ignored by readers; they stay 0.
  PutLittle32(out + 16, static_cast<uint32_t>(fileSize - kPgdHeaderSize));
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
// transparency; bit k is pixel k from the left.
void WriteSprite(const PictureShape& shape, const PictureLevels& levels, uint8_t* out) {
  for (int i = 0; i < shape.width / 8; ++i) {
    uint8_t* block = out + static_cast<uint64_t>(i) * kSpriteBlockSize;
    for (int j = 0; j < kSpriteHeight; ++j) {
      const uint8_t* pixels =
          levels.pixels + static_cast<uint64_t>(j) * levels.stride + 8u * static_cast<uint64_t>(i);
      uint8_t high = 0, low = 0, hidden = 0;
      for (int k = 0; k < 8; ++k) {
        const uint8_t value = pixels[k];
        if (value == kLevelTransparent) {
          hidden = static_cast<uint8_t>(hidden | 1u << k);
        } else {
          high = static_cast<uint8_t>(high | (value >> 1 & 1u) << k);
          low = static_cast<uint8_t>(low | (value & 1u) << k);
        }
      }
      block[3 * j] = high;
      block[3 * j + 1] = low;
      block[3 * j + 2] = hidden;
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
