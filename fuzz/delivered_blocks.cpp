/*
 * Aborts the fuzzer unless two delivered heap blocks hold exactly the 8-bit bitmap that the
 * reference model predicts. Block sizes are compared with the allocator's own record before the
 * contents are read, since the pixel loop trusts the model's count and not the block. Both blocks
 * are then locked, their header, palette and pixels compared, and unlocked again without being
 * freed. The palette check also works alone, on a plain array of four-byte entries.
 */
#include "fuzz/delivered_blocks.h"

#include <sanitizer/allocator_interface.h>
#include <string.h>

#include "fuzz/fuzz_check.h"
#include "platform/platform.h"

namespace {

// Copies through memcpy because info + offset need not be aligned for a 32-bit read; the bytes are
// taken in the machine's own order.
uint32_t Field32(const uint8_t* info, int offset) {
  uint32_t value;
  memcpy(&value, info + offset, 4);
  return value;
}

uint16_t Field16(const uint8_t* info, int offset) {
  uint16_t value;
  memcpy(&value, info + offset, 2);
  return value;
}

// The block's size as the allocator knows it (the native blocks are plain
// heap blocks, and the sanitizer keeps the size asked for).
uint64_t BlockSize(const void* block) {
  // Ownership has to be checked first: the size query is valid just for the start of a live block
  // from the sanitizer's allocator.
  FUZZ_CHECK(__sanitizer_get_ownership(block));
  return __sanitizer_get_allocated_size(block);
}

void CheckHeader(const uint8_t* info, const ExpectedPicture& picture) {
  const uint64_t pixels = ExpectedPixelCount(picture);
  FUZZ_CHECK(Field32(info, 0) == 40);
  FUZZ_CHECK(static_cast<int32_t>(Field32(info, 4)) == picture.width);
  // A positive height means the bottom row is stored first, which is also the order of the model's
  // pixels.
  FUZZ_CHECK(static_cast<int32_t>(Field32(info, 8)) == picture.height);
  FUZZ_CHECK(Field16(info, 12) == 1);
  FUZZ_CHECK(Field16(info, 14) == 8);
  FUZZ_CHECK(Field32(info, 16) == 0);
  // One byte per pixel and no row padding, so the image size equals the pixel count.
  FUZZ_CHECK(Field32(info, 20) == pixels);
  FUZZ_CHECK(Field32(info, 24) == 0 && Field32(info, 28) == 0);
  FUZZ_CHECK(Field32(info, 32) == 256);
  FUZZ_CHECK(Field32(info, 36) == 0);
}

void CheckEntry(const uint8_t* entry, uint8_t blue, uint8_t green, uint8_t red) {
  FUZZ_CHECK(entry[0] == blue && entry[1] == green && entry[2] == red && entry[3] == 0);
}

void CheckPixels(const uint8_t* pixels, const ExpectedPicture& picture, const uint8_t* expectedPixels) {
  const uint64_t count = ExpectedPixelCount(picture);
  const bool canBeTransparent = picture.masked || picture.kind == Sprite;
  // Index 4 is accepted just where pixels can be transparent. Otherwise a 1-bit PGD stops at 1 and
  // the rest at 3, so a stray 4 aborts even if the model agreed with it.
  const uint8_t highest = canBeTransparent ? 4 : (picture.kind == Pgd && picture.depth == 1 ? 1 : 3);
  for (uint64_t n = 0; n < count; ++n) FUZZ_CHECK(pixels[n] <= highest);
  FUZZ_CHECK(memcmp(pixels, expectedPixels, count) == 0);
}

}  // namespace

void CheckPaletteEntries(const uint8_t* palette, const ExpectedPicture& picture, PackedRgb transparentColor,
                         bool iconEntryKept) {
  const bool oneBit = picture.kind == Pgd && picture.depth == 1;
  CheckEntry(palette, 0, 0, 0);
  if (oneBit) {
    CheckEntry(palette + 4, 255, 255, 255);
    CheckEntry(palette + 8, 0, 0, 0);
    CheckEntry(palette + 12, 0, 0, 0);
  } else {
    CheckEntry(palette + 4, 85, 85, 85);
    CheckEntry(palette + 8, 170, 170, 170);
    CheckEntry(palette + 12, 255, 255, 255);
  }
  const uint8_t* transparent = palette + 4 * kTransparentIndex;
  if (picture.masked || picture.kind == Sprite) {
    // Blue sits in the packed colour's lowest byte: 0x112233 must give the entry 0x33, 0x22, 0x11,
    // 0.
    CheckEntry(transparent, static_cast<uint8_t>(transparentColor),
               static_cast<uint8_t>(transparentColor >> 8), static_cast<uint8_t>(transparentColor >> 16));
  } else if (picture.kind == Pgd || !iconEntryKept) {
    CheckEntry(transparent, 0, 0, 0);
  } else {
    FUZZ_CHECK(transparent[3] == 0);  // the plug-in's icon keeps whatever entry 4 held
  }
  for (int entry = 5; entry < kPaletteEntries; ++entry) CheckEntry(palette + 4 * entry, 0, 0, 0);
}

void CheckDeliveredBlocks(BlockHandle infoBlock, BlockHandle bitsBlock, const ExpectedPicture& picture,
                          const uint8_t* expectedPixels, PackedRgb transparentColor) {
  FUZZ_CHECK(infoBlock != nullptr && bitsBlock != nullptr && infoBlock != bitsBlock);
  FUZZ_CHECK(BlockSize(infoBlock) == static_cast<uint64_t>(kBitmapInfoBlockSize));
  FUZZ_CHECK(BlockSize(bitsBlock) == ExpectedPixelCount(picture));
  const uint8_t* info = static_cast<const uint8_t*>(PlatformLockBlock(infoBlock));
  const uint8_t* pixels = static_cast<const uint8_t*>(PlatformLockBlock(bitsBlock));
  FUZZ_CHECK(info != nullptr && pixels != nullptr);
  CheckHeader(info, picture);
  CheckPaletteEntries(info + kBitmapInfoHeaderSize, picture, transparentColor, true);
  FUZZ_CHECK(Field32(info, kBitmapInfoBlockSize - 4) == 0);
  CheckPixels(pixels, picture, expectedPixels);
  PlatformUnlockBlock(infoBlock);
  PlatformUnlockBlock(bitsBlock);
}
