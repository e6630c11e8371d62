// BMP artwork, read a row at a time from the file's bytes in memory: 1-, 4-
// and 8-bit palettes, 16 and 32 bits with or without bit fields, 24 bits;
// bottom-up and top-down rows; the core (12-byte), 40-, 56-, 108- and
// 124-byte headers, without compression. Files are taken as the common
// readers take them: a 32-bit file whose fourth bytes are all 0 is opaque.
// Nothing is allocated here, and no pixel is read that the file does not
// hold: the header is checked against the file's size first, then the
// caller hands over one row's room at a time.
#pragma once

#include <stdint.h>

enum BmpResult {
  kBmpOk = 0,
  kBmpBadHeader,      // a field no BMP has (planes, offset, bit fields for other depths)
  kBmpUnknownHeader,  // a header size no version of the format has
  kBmpRunLengths,     // RLE4 or RLE8 compression
  kBmpCompressed,     // JPEG, PNG or another compression
  kBmpSideTooLarge,   // a side beyond the caller's limit
  kBmpTooLarge,       // more pixels than the format's readers take
  kBmpBadOffset,      // the pixels do not start where the header ends
  kBmpBadPalette,     // no palette, or more than 256 entries
  kBmpBadBitCount,    // a depth other than 1, 4, 8, 16, 24 or 32
  kBmpBadMasks,       // bit fields that are empty, or wider than 8 bits
  kBmpDataShort,      // the file ends before the pixels of its last row
};

// Where the pixels are and how they are coded.
struct BmpLayout {
  int width;
  int height;  // rows, whichever their order
  bool bottomUp;
  int bitCount;
  uint64_t dataOffset;
  uint64_t stride;  // bytes from one row to the next
  // 16 and 32 bits: red, green, blue and alpha fields (no alpha field: opaque)
  bool plainBgra;  // 24 bits, or 32 bits of blue, green, red and alpha bytes
  uint32_t masks[4];
  int shifts[4];
  int bits[4];
  bool opaque;              // every pixel is opaque, whatever its alpha bits
  uint8_t palette[256][4];  // RGBA, for 1 to 8 bits; entries the file leaves out are opaque black
};

// Reads the header of the `size` bytes at `bytes`, a file that starts with
// "BM", and checks that the file holds the pixels of every row. A side
// beyond `largestSide` is refused before the pixels are looked at, with the
// sides in `width` and `height`. kBmpOk with *layout filled, or the fault.
int ReadBmpLayout(const uint8_t* bytes, uint64_t size, int largestSide, BmpLayout* layout);

// Row `y` (0 at the top) of a layout that ReadBmpLayout accepted, as 8-bit
// RGBA: `width` pixels into `rgba`.
void ReadBmpRow(const BmpLayout& layout, const uint8_t* bytes, int y, uint8_t* rgba);
