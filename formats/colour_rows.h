// One row of palette indices turned into 32-bit pixels, each index's four
// bytes taken from a table of the five colours in memory order. The ways of
// doing it give the same bytes: a table word a pixel (any processor), SSSE3
// and AVX2 byte shuffles (x86), and WebAssembly's SIMD shuffles.
//
// The indices may lie in the last quarter of the very bytes being written
// (ConvertPictureColours converts each row there first): every step reads
// all of its indices before it writes, and k indices make 4k bytes, so no
// write reaches an index not yet read.
#pragma once

#include <stdint.h>

#include "formats/picture_colours.h"

// The colours as the bytes of one pixel each, in the caller's byte order.
struct ColourWords {
  uint8_t bytes[kPictureColourCount][4];
};

// What the vector paths' byte shuffles take: byte i is i / 4, so that each
// of sixteen indices is spread over the four bytes of its pixel (16 bytes a
// step, 32 for AVX2); and 0, 1, 2, 3 four times, each byte's channel.
extern const uint8_t kSpreadIndices[64];
extern const uint8_t kChannelOfByte[16];

// `count` indices (each 0 to 4) into 4 x count bytes of `out`.
typedef void (*ColourRowProc)(const uint8_t* indices, uint64_t count, const ColourWords& words, uint8_t* out);

void TableColourRow(const uint8_t* indices, uint64_t count, const ColourWords& words, uint8_t* out);
// x86 builds only; each needs its instruction set.
void Ssse3ColourRow(const uint8_t* indices, uint64_t count, const ColourWords& words, uint8_t* out);
void Avx2ColourRow(const uint8_t* indices, uint64_t count, const ColourWords& words, uint8_t* out);
