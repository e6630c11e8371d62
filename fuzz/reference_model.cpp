/*
 * Recognises a picture from its header or size, then works out each pixel's palette index directly
 * from its coordinates. The record from ExpectedRecognition feeds the other functions, which rely
 * on its dimensions, depth and data offset. A valid PGD header wins over the size tests, which run
 * only when it fails.
 */
#include "fuzz/reference_model.h"

namespace {

uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

int Little16Signed(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

uint8_t ByteAt(const uint8_t* input, uint64_t size, uint64_t offset) {
  return offset < size ? input[offset] : 0;
}

int Bit(uint8_t byte, int bit) { return (byte >> bit) & 1; }

}  // namespace

ExpectedPicture ExpectedRecognition(const RecognitionInput& input, const PluginSettingsRecord& settings) {
  ExpectedPicture picture = {};
  if (input.headSize >= 20) {
    const uint8_t* h = input.head;
    const int depth = h[8];
    const int width = Little16Signed(h + 10);
    const int height = Little16Signed(h + 12);
    const bool pgd = Little32(h) == 0x50424D50u && (depth == 1 || depth == 2) && width > 0 && height > 0 &&
                     width % 8 == 0 && Little32(h + 16) != 0 &&
                     (!input.compareSize || static_cast<uint64_t>(Little32(h + 4)) == input.size);
    if (pgd) return ExpectedPicture{true, Pgd, depth, depth == 2 && h[9] == 1, width, height, 20};
  }
  if (settings.iconSupport && input.sizeKnown && input.size == 256) {
    return ExpectedPicture{true, Icon, 2, false, 32, 32, 0};
  }
  // Each 24-byte block is 8 pixels wide, so the width is size / 3: 98280 bytes give 32760, while
  // 98304 give 32768 and are refused.
  if (settings.spriteSupport && input.sizeKnown && input.size % 24 == 0 && input.size / 3 <= 32767) {
    return ExpectedPicture{true, Sprite, 2, false, static_cast<int>(input.size / 3), 8, 0};
  }
  return picture;
}

uint64_t ExpectedDataSize(const ExpectedPicture& picture) {
  const uint64_t pixels = ExpectedPixelCount(picture);
  // Sprites leave masked false although 8 of each 24 bytes are mask, so the formula below would
  // count too little for them.
  if (picture.kind == Sprite) return static_cast<uint64_t>(picture.width) / 8 * 24;
  if (picture.depth == 1) return pixels / 8;
  return pixels / 4 + (picture.masked ? pixels / 8 : 0);
}

void ExpectedPixels(const ExpectedPicture& picture, const uint8_t* input, uint64_t size, bool invertLevels,
                    uint8_t* pixels) {
  const uint8_t flip = invertLevels ? 0xFF : 0x00;
  const uint64_t width = static_cast<uint64_t>(picture.width);
  const uint64_t height = static_cast<uint64_t>(picture.height);
  const uint64_t data = picture.dataOffset;
  const uint64_t maskPlane = data + width * height / 4;
  for (uint64_t y = 0; y < height; ++y) {
    for (uint64_t x = 0; x < width; ++x) {
      const uint64_t n = y * width + x;  // pixels before this one, rows from the top
      int index = 0;
      if (picture.kind == Sprite) {
        // Pixel (10, 2) lies in block 1, row 2, at data + 24 + 6; its bit is 2, since bit 0 is the
        // leftmost.
        const uint64_t at = data + x / 8 * 24 + y * 3;
        const int k = static_cast<int>(x % 8);
        const int high = Bit(ByteAt(input, size, at) ^ flip, k);
        const int low = Bit(ByteAt(input, size, at + 1) ^ flip, k);
        // The mask is read without flip. A set bit gives index 4 here, whereas in a masked PGD a
        // clear bit does.
        index = Bit(ByteAt(input, size, at + 2), k) ? 4 : 2 * high + low;
      } else if (picture.depth == 1) {
        index = Bit(ByteAt(input, size, data + n / 8) ^ flip, static_cast<int>(7 - n % 8));
      } else {
        const uint8_t byte = ByteAt(input, size, data + n / 4) ^ flip;
        // The leftmost pixel sits in the top two bits: n % 4 == 1 shifts by 4.
        index = (byte >> (6 - 2 * (n % 4))) & 3;
        if (picture.masked && !Bit(ByteAt(input, size, maskPlane + n / 8), static_cast<int>(7 - n % 8)))
          index = 4;
      }
      pixels[(height - 1 - y) * width + x] = static_cast<uint8_t>(index);
    }
  }
}
