// One row of PGD or icon data turned into palette indices: 1-bit, 2-bit, and
// 2-bit with the row's mask bytes. `flip` (0x00 or 0xFF) complements the pixel
// bytes, never the mask. Where the compiler may use SSE2 (every x86-64
// build), most of a row goes sixteen indices per store; the rest of the row,
// and whole rows elsewhere, go through the lookup tables a byte at a time.
// Both ways read only the row's own bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "formats/pixel_tables.h"

#if defined(__SSE2__) && !defined(DRAVELLO_TABLE_ROWS_ONLY)
#define DRAVELLO_SSE2_ROWS 1
#include <emmintrin.h>
#endif

const uint64_t kTransparent8 = 0x0404040404040404ull;

inline void StoreFour(uint8_t* out, uint32_t value) { memcpy(out, &value, 4); }
inline void StoreEight(uint8_t* out, uint64_t value) { memcpy(out, &value, 8); }

// Source bytes `first` to `count` - 1 of a row, through the tables.
inline void OneBitBytes(const uint8_t* row, int first, int count, uint8_t flip, uint8_t* out) {
  for (int n = first; n < count; ++n)
    StoreEight(out + 8 * static_cast<size_t>(n), kOneBitPixels.entry[row[n] ^ flip]);
}

inline void TwoBitBytes(const uint8_t* row, int first, int count, uint8_t flip, uint8_t* out) {
  for (int n = first; n < count; ++n)
    StoreFour(out + 4 * static_cast<size_t>(n), kTwoBitPixels.entry[row[n] ^ flip]);
}

// Two pixel bytes and their mask byte per step; `first` is even.
inline void MaskedBytes(const uint8_t* row, const uint8_t* mask, int first, int count, uint8_t flip,
                        uint8_t* out) {
  for (int n = first; n < count; n += 2) {
    const uint64_t levels = static_cast<uint64_t>(kTwoBitPixels.entry[row[n] ^ flip]) |
                            (static_cast<uint64_t>(kTwoBitPixels.entry[row[n + 1] ^ flip]) << 32);
    const uint64_t hidden = kHiddenPixels.entry[mask[n / 2]];
    StoreEight(out + 4 * static_cast<size_t>(n), (levels & ~hidden) | (kTransparent8 & hidden));
  }
}

#if defined(DRAVELLO_SSE2_ROWS)

inline __m128i LoadEight(const uint8_t* bytes) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}

inline __m128i LoadSixteen(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline void StoreSixteen(uint8_t* out, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
}

// 1-bit pixels and mask bits: each byte is spread to the eight output bytes
// of its pixels, and bit 7 - k picked for output byte k.
struct SpreadBits {
  __m128i pair[4];  // bytes 0 and 1, 2 and 3, 4 and 5, 6 and 7, eight times each
};

inline SpreadBits SpreadEightBytes(__m128i bytes) {
  const __m128i twice = _mm_unpacklo_epi8(bytes, bytes);
  const __m128i low = _mm_unpacklo_epi16(twice, twice);
  const __m128i high = _mm_unpackhi_epi16(twice, twice);
  SpreadBits spread;
  spread.pair[0] = _mm_unpacklo_epi32(low, low);
  spread.pair[1] = _mm_unpackhi_epi32(low, low);
  spread.pair[2] = _mm_unpacklo_epi32(high, high);
  spread.pair[3] = _mm_unpackhi_epi32(high, high);
  return spread;
}

// Bit 7 down to bit 0, twice.
inline __m128i BitOfEachPixel() {
  return _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
}

// 2-bit pixels by their position in the byte: at[i] holds, in byte j, the
// level of pixel i of source byte j (the source shifted by 6 - 2i).
struct PixelPositions {
  __m128i at[4];
};

inline PixelPositions LevelsByPosition(__m128i bytes) {
  const __m128i three = _mm_set1_epi8(3);
  PixelPositions levels;
  levels.at[0] = _mm_and_si128(_mm_srli_epi16(bytes, 6), three);
  levels.at[1] = _mm_and_si128(_mm_srli_epi16(bytes, 4), three);
  levels.at[2] = _mm_and_si128(_mm_srli_epi16(bytes, 2), three);
  levels.at[3] = _mm_and_si128(bytes, three);
  return levels;
}

// Interleaves the positions into pixel order: 64 indices.
inline void StoreInPixelOrder(const PixelPositions& pixels, uint8_t* out) {
  const __m128i leftLow = _mm_unpacklo_epi8(pixels.at[0], pixels.at[1]);
  const __m128i rightLow = _mm_unpacklo_epi8(pixels.at[2], pixels.at[3]);
  const __m128i leftHigh = _mm_unpackhi_epi8(pixels.at[0], pixels.at[1]);
  const __m128i rightHigh = _mm_unpackhi_epi8(pixels.at[2], pixels.at[3]);
  StoreSixteen(out, _mm_unpacklo_epi16(leftLow, rightLow));
  StoreSixteen(out + 16, _mm_unpackhi_epi16(leftLow, rightLow));
  StoreSixteen(out + 32, _mm_unpacklo_epi16(leftHigh, rightHigh));
  StoreSixteen(out + 48, _mm_unpackhi_epi16(leftHigh, rightHigh));
}

// Eight source bytes (64 pixels) per step; returns how many bytes were done.
inline int OneBitBytesWide(const uint8_t* row, int count, uint8_t flip, uint8_t* out) {
  const __m128i flipAll = _mm_set1_epi8(static_cast<char>(flip));
  const __m128i bitOf = BitOfEachPixel();
  const __m128i one = _mm_set1_epi8(1);
  int n = 0;
  for (; n + 8 <= count; n += 8) {
    const SpreadBits spread = SpreadEightBytes(_mm_xor_si128(LoadEight(row + n), flipAll));
    uint8_t* to = out + 8 * static_cast<size_t>(n);
    for (int k = 0; k < 4; ++k) {
      StoreSixteen(to + 16 * k, _mm_min_epu8(_mm_and_si128(spread.pair[k], bitOf), one));
    }
  }
  return n;
}

// Sixteen pixel bytes (64 pixels) per step.
inline int TwoBitBytesWide(const uint8_t* row, int count, uint8_t flip, uint8_t* out) {
  const __m128i flipAll = _mm_set1_epi8(static_cast<char>(flip));
  int n = 0;
  for (; n + 16 <= count; n += 16) {
    const PixelPositions levels = LevelsByPosition(_mm_xor_si128(LoadSixteen(row + n), flipAll));
    StoreInPixelOrder(levels, out + 4 * static_cast<size_t>(n));
  }
  return n;
}

// Sixteen pixel bytes and their eight mask bytes (64 pixels) per step. Pixel
// byte j's mask bits are the high nibble of mask byte j / 2 for even j and
// the low nibble for odd j. A hidden pixel's level is or-ed with 0xFF, and
// the minimum with 4 then makes it 4.
inline int MaskedBytesWide(const uint8_t* row, const uint8_t* mask, int count, uint8_t flip, uint8_t* out) {
  const __m128i flipAll = _mm_set1_epi8(static_cast<char>(flip));
  const __m128i transparent = _mm_set1_epi8(4);
  const __m128i zero = _mm_setzero_si128();
  int n = 0;
  for (; n + 16 <= count; n += 16) {
    PixelPositions pixels = LevelsByPosition(_mm_xor_si128(LoadSixteen(row + n), flipAll));
    const __m128i eightMaskBytes = LoadEight(mask + n / 2);
    const __m128i maskOfByte = _mm_unpacklo_epi8(eightMaskBytes, eightMaskBytes);
    for (int i = 0; i < 4; ++i) {
      // Bit 7 - i for even bytes, bit 3 - i for odd ones.
      const __m128i bit = _mm_set1_epi16(static_cast<short>(0x0880 >> i));
      const __m128i hidden = _mm_cmpeq_epi8(_mm_and_si128(maskOfByte, bit), zero);
      pixels.at[i] = _mm_min_epu8(_mm_or_si128(pixels.at[i], hidden), transparent);
    }
    StoreInPixelOrder(pixels, out + 4 * static_cast<size_t>(n));
  }
  return n;
}

#endif  // DRAVELLO_SSE2_ROWS

inline void ConvertOneBitRow(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  int done = 0;
#if defined(DRAVELLO_SSE2_ROWS)
  done = OneBitBytesWide(row, rowBytes, flip, out);
#endif
  OneBitBytes(row, done, rowBytes, flip, out);
}

inline void ConvertTwoBitRow(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  int done = 0;
#if defined(DRAVELLO_SSE2_ROWS)
  done = TwoBitBytesWide(row, rowBytes, flip, out);
#endif
  TwoBitBytes(row, done, rowBytes, flip, out);
}

// Mask byte m covers pixel bytes 2m (high nibble) and 2m + 1 (low nibble).
inline void ConvertMaskedRow(const uint8_t* row, const uint8_t* mask, int rowBytes, uint8_t flip,
                             uint8_t* out) {
  int done = 0;
#if defined(DRAVELLO_SSE2_ROWS)
  done = MaskedBytesWide(row, mask, rowBytes, flip, out);
#endif
  MaskedBytes(row, mask, done, rowBytes, flip, out);
}
