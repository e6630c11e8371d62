// Rows with WebAssembly's 128-bit SIMD, the way the SSE2 path goes: sixteen
// pixel bytes (64 indices) per step for 2-bit rows, eight (64 indices) for
// 1-bit ones, the rest of a row through the tables.
#include "formats/row_conversion.h"

#if defined(__wasm_simd128__)

#include <stddef.h>
#include <wasm_simd128.h>

namespace {

// 2-bit pixels by their position in the byte: at[i] holds, in byte j, the
// level of pixel i of source byte j.
struct PixelPositions {
  v128_t at[4];
};

inline PixelPositions LevelsByPosition(v128_t bytes) {
  const v128_t three = wasm_i8x16_splat(3);
  PixelPositions levels;
  levels.at[0] = wasm_u8x16_shr(bytes, 6);
  levels.at[1] = wasm_v128_and(wasm_u8x16_shr(bytes, 4), three);
  levels.at[2] = wasm_v128_and(wasm_u8x16_shr(bytes, 2), three);
  levels.at[3] = wasm_v128_and(bytes, three);
  return levels;
}

inline v128_t LowBytesInterleaved(v128_t a, v128_t b) {
  return wasm_i8x16_shuffle(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
inline v128_t HighBytesInterleaved(v128_t a, v128_t b) {
  return wasm_i8x16_shuffle(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
inline v128_t LowPairsInterleaved(v128_t a, v128_t b) {
  return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
inline v128_t HighPairsInterleaved(v128_t a, v128_t b) {
  return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}

// Interleaves the positions into pixel order: 64 indices.
inline void StoreInPixelOrder(const PixelPositions& pixels, uint8_t* out) {
  const v128_t leftLow = LowBytesInterleaved(pixels.at[0], pixels.at[1]);
  const v128_t rightLow = LowBytesInterleaved(pixels.at[2], pixels.at[3]);
  const v128_t leftHigh = HighBytesInterleaved(pixels.at[0], pixels.at[1]);
  const v128_t rightHigh = HighBytesInterleaved(pixels.at[2], pixels.at[3]);
  wasm_v128_store(out, LowPairsInterleaved(leftLow, rightLow));
  wasm_v128_store(out + 16, HighPairsInterleaved(leftLow, rightLow));
  wasm_v128_store(out + 32, LowPairsInterleaved(leftHigh, rightHigh));
  wasm_v128_store(out + 48, HighPairsInterleaved(leftHigh, rightHigh));
}

// Each source byte is spread over the eight output bytes of its pixels by a
// byte shuffle, and output byte k of the eight keeps bit 7 - k.
void OneBitRow(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  const v128_t flipAll = wasm_i8x16_splat(static_cast<int8_t>(flip));
  const v128_t bitOf = wasm_i8x16_make(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  const v128_t one = wasm_i8x16_splat(1);
  int n = 0;
  for (; n + 8 <= rowBytes; n += 8) {
    const v128_t bytes = wasm_v128_xor(wasm_v128_load64_zero(row + n), flipAll);
    const v128_t pairs[4] = {
        wasm_i8x16_shuffle(bytes, bytes, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1),
        wasm_i8x16_shuffle(bytes, bytes, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3),
        wasm_i8x16_shuffle(bytes, bytes, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5),
        wasm_i8x16_shuffle(bytes, bytes, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7)};
    uint8_t* to = out + 8 * static_cast<size_t>(n);
    for (int k = 0; k < 4; ++k)
      wasm_v128_store(to + 16 * k, wasm_u8x16_min(wasm_v128_and(pairs[k], bitOf), one));
  }
  kTableRowConverters.oneBit(row + n, rowBytes - n, flip, out + 8 * static_cast<size_t>(n));
}

void TwoBitRow(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  const v128_t flipAll = wasm_i8x16_splat(static_cast<int8_t>(flip));
  int n = 0;
  for (; n + 16 <= rowBytes; n += 16) {
    const PixelPositions levels = LevelsByPosition(wasm_v128_xor(wasm_v128_load(row + n), flipAll));
    StoreInPixelOrder(levels, out + 4 * static_cast<size_t>(n));
  }
  kTableRowConverters.twoBit(row + n, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

// Each pixel byte gets its mask nibble in its high nibble: the mask byte's
// own for even bytes, the mask byte shifted left by 4 for odd ones. Pixel i's
// bit 7 - i, where clear, is or-ed into its level (a value of at least 16),
// and the minimum with 4 then makes the hidden pixel's index 4.
void MaskedRow(const uint8_t* row, const uint8_t* mask, int rowBytes, uint8_t flip, uint8_t* out) {
  const v128_t flipAll = wasm_i8x16_splat(static_cast<int8_t>(flip));
  const v128_t transparent = wasm_i8x16_splat(4);
  int n = 0;
  for (; n + 16 <= rowBytes; n += 16) {
    PixelPositions pixels = LevelsByPosition(wasm_v128_xor(wasm_v128_load(row + n), flipAll));
    const v128_t words = wasm_u16x8_extend_low_u8x16(wasm_v128_load64_zero(mask + n / 2));
    const v128_t maskOfByte = wasm_v128_or(words, wasm_i16x8_shl(words, 12));
    for (int i = 0; i < 4; ++i) {
      const v128_t hidden = wasm_v128_andnot(wasm_i8x16_splat(static_cast<int8_t>(0x80 >> i)), maskOfByte);
      pixels.at[i] = wasm_u8x16_min(wasm_v128_or(pixels.at[i], hidden), transparent);
    }
    StoreInPixelOrder(pixels, out + 4 * static_cast<size_t>(n));
  }
  kTableRowConverters.masked(row + n, mask + n / 2, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

}  // namespace

// WebAssembly has no prefetch instruction.
const RowConverters kSimd128RowConverters = {OneBitRow, TwoBitRow, MaskedRow, nullptr};

#else

// Elsewhere the path is never chosen.
const RowConverters kSimd128RowConverters = {nullptr, nullptr, nullptr, nullptr};

#endif
