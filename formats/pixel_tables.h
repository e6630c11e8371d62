// Lookup tables that turn one source byte into the palette indices of the
// pixels it holds, so that conversion does one lookup per byte instead of a
// branch per pixel. Entries are laid out for little-endian stores: byte n of
// an entry is the n-th pixel from the left.
#pragma once

#include <stdint.h>
#include <string.h>

struct TwoBitTable {
  uint32_t entry[256];  // four 2-bit pixels, leftmost in bits 7-6
};

struct OneBitTable {
  uint64_t entry[256];  // eight 1-bit pixels, leftmost in bit 7
};

struct SpreadTable {
  uint64_t entry[256];  // bit k of the byte becomes byte k (0 or 1)
};

struct HiddenPixelsTable {
  uint64_t entry[256];  // 0xFF in byte n when bit 7 - n of the mask byte is 0 (transparent)
};

constexpr TwoBitTable MakeTwoBitTable() {
  TwoBitTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint32_t value = 0;
    for (int pixel = 0; pixel < 4; ++pixel) {
      uint32_t level = (static_cast<uint32_t>(byte) >> (6 - 2 * pixel)) & 3u;
      value |= level << (8 * pixel);
    }
    table.entry[byte] = value;
  }
  return table;
}

constexpr OneBitTable MakeOneBitTable() {
  OneBitTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint64_t value = 0;
    for (int pixel = 0; pixel < 8; ++pixel) {
      uint64_t level = (static_cast<uint64_t>(byte) >> (7 - pixel)) & 1u;
      value |= level << (8 * pixel);
    }
    table.entry[byte] = value;
  }
  return table;
}

constexpr SpreadTable MakeSpreadTable() {
  SpreadTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint64_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
      value |= ((static_cast<uint64_t>(byte) >> bit) & 1u) << (8 * bit);
    }
    table.entry[byte] = value;
  }
  return table;
}

constexpr HiddenPixelsTable MakeHiddenPixelsTable() {
  HiddenPixelsTable table{};
  for (int mask = 0; mask < 256; ++mask) {
    uint64_t value = 0;
    for (int pixel = 0; pixel < 8; ++pixel) {
      if (((mask >> (7 - pixel)) & 1) == 0) value |= 0xFFull << (8 * pixel);
    }
    table.entry[mask] = value;
  }
  return table;
}

constexpr TwoBitTable kTwoBitPixels = MakeTwoBitTable();
constexpr OneBitTable kOneBitPixels = MakeOneBitTable();
constexpr SpreadTable kSpreadBits = MakeSpreadTable();
constexpr HiddenPixelsTable kHiddenPixels = MakeHiddenPixelsTable();

// Index 4, the transparent colour, in each of eight bytes.
const uint64_t kTransparent8 = 0x0404040404040404ull;

inline void StoreFour(uint8_t* out, uint32_t value) { memcpy(out, &value, 4); }
inline void StoreEight(uint8_t* out, uint64_t value) { memcpy(out, &value, 8); }
