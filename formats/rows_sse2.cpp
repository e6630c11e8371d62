// Rows with SSE2: sixteen pixel bytes (64 indices) per step for 2-bit rows,
// eight (64 indices) for 1-bit ones, the rest of a row through the tables.
#include "formats/row_conversion.h"
#include "formats/vector_rows.h"

#if defined(DRAVELLO_X86_ROWS)

#include <emmintrin.h>
#include <stddef.h>
#include <xmmintrin.h>

namespace {

DRAVELLO_SSE2 inline __m128i LoadEight(const uint8_t* bytes) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}

DRAVELLO_SSE2 inline __m128i LoadSixteen(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

DRAVELLO_SSE2 inline void StoreSixteen(uint8_t* out, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
}

// 2-bit pixels by their position in the byte: at[i] holds, in byte j, the
// level of pixel i of source byte j (the source shifted by 6 - 2i).
struct PixelPositions {
  __m128i at[4];
};

DRAVELLO_SSE2 inline PixelPositions LevelsByPosition(__m128i bytes) {
  const __m128i three = _mm_set1_epi8(3);
  PixelPositions levels;
  levels.at[0] = _mm_and_si128(_mm_srli_epi16(bytes, 6), three);
  levels.at[1] = _mm_and_si128(_mm_srli_epi16(bytes, 4), three);
  levels.at[2] = _mm_and_si128(_mm_srli_epi16(bytes, 2), three);
  levels.at[3] = _mm_and_si128(bytes, three);
  return levels;
}

// Interleaves the positions into pixel order: 64 indices.
DRAVELLO_SSE2 inline void StoreInPixelOrder(const PixelPositions& pixels, uint8_t* out) {
  const __m128i leftLow = _mm_unpacklo_epi8(pixels.at[0], pixels.at[1]);
  const __m128i rightLow = _mm_unpacklo_epi8(pixels.at[2], pixels.at[3]);
  const __m128i leftHigh = _mm_unpackhi_epi8(pixels.at[0], pixels.at[1]);
  const __m128i rightHigh = _mm_unpackhi_epi8(pixels.at[2], pixels.at[3]);
  StoreSixteen(out, _mm_unpacklo_epi16(leftLow, rightLow));
  StoreSixteen(out + 16, _mm_unpackhi_epi16(leftLow, rightLow));
  StoreSixteen(out + 32, _mm_unpacklo_epi16(leftHigh, rightHigh));
  StoreSixteen(out + 48, _mm_unpackhi_epi16(leftHigh, rightHigh));
}

// Each source byte is spread over the eight output bytes of its pixels
// (unpacking it with itself three times), and output byte k keeps bit 7 - k.
DRAVELLO_SSE2 DRAVELLO_ALIGN_STACK void OneBitRow(const uint8_t* row, int rowBytes, uint8_t flip,
                                                  uint8_t* out) {
  const __m128i flipAll = _mm_set1_epi8(static_cast<char>(flip));
  const __m128i bitOf = _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i one = _mm_set1_epi8(1);
  int n = 0;
  for (; n + 8 <= rowBytes; n += 8) {
    const __m128i bytes = _mm_xor_si128(LoadEight(row + n), flipAll);
    const __m128i twice = _mm_unpacklo_epi8(bytes, bytes);
    const __m128i low = _mm_unpacklo_epi16(twice, twice);
    const __m128i high = _mm_unpackhi_epi16(twice, twice);
    const __m128i pairs[4] = {_mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low),
                              _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)};
    uint8_t* to = out + 8 * static_cast<size_t>(n);
    for (int k = 0; k < 4; ++k) StoreSixteen(to + 16 * k, _mm_min_epu8(_mm_and_si128(pairs[k], bitOf), one));
  }
  kTableRowConverters.oneBit(row + n, rowBytes - n, flip, out + 8 * static_cast<size_t>(n));
}

DRAVELLO_SSE2 DRAVELLO_ALIGN_STACK void TwoBitRow(const uint8_t* row, int rowBytes, uint8_t flip,
                                                  uint8_t* out) {
  const __m128i flipAll = _mm_set1_epi8(static_cast<char>(flip));
  int n = 0;
  for (; n + 16 <= rowBytes; n += 16) {
    const PixelPositions levels = LevelsByPosition(_mm_xor_si128(LoadSixteen(row + n), flipAll));
    StoreInPixelOrder(levels, out + 4 * static_cast<size_t>(n));
  }
  kTableRowConverters.twoBit(row + n, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

// Each pixel byte gets its mask nibble in its high nibble: the mask byte's
// own for even bytes, the mask byte shifted left by 4 for odd ones. Pixel i's
// bit 7 - i, where clear, is or-ed into its level (a value of at least 16),
// and the minimum with 4 then makes the hidden pixel's index 4.
DRAVELLO_SSE2 DRAVELLO_ALIGN_STACK void MaskedRow(const uint8_t* row, const uint8_t* mask, int rowBytes,
                                                  uint8_t flip, uint8_t* out) {
  const __m128i flipAll = _mm_set1_epi8(static_cast<char>(flip));
  const __m128i transparent = _mm_set1_epi8(4);
  const __m128i zero = _mm_setzero_si128();
  int n = 0;
  for (; n + 16 <= rowBytes; n += 16) {
    PixelPositions pixels = LevelsByPosition(_mm_xor_si128(LoadSixteen(row + n), flipAll));
    const __m128i words = _mm_unpacklo_epi8(LoadEight(mask + n / 2), zero);
    const __m128i maskOfByte = _mm_or_si128(words, _mm_slli_epi16(words, 12));
    for (int i = 0; i < 4; ++i) {
      const __m128i hidden = _mm_andnot_si128(maskOfByte, _mm_set1_epi8(static_cast<char>(0x80 >> i)));
      pixels.at[i] = _mm_min_epu8(_mm_or_si128(pixels.at[i], hidden), transparent);
    }
    StoreInPixelOrder(pixels, out + 4 * static_cast<size_t>(n));
  }
  kTableRowConverters.masked(row + n, mask + n / 2, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

}  // namespace

// One prefetch per cache line, into the second-level cache: measured on a
// busy machine, it leaves the first level's few outstanding misses to the
// stores and converts masked rows faster than a fetch into the first level.
DRAVELLO_SSE2 void FetchAheadWithSse(const uint8_t* bytes, uint64_t count) {
  for (uint64_t at = 0; at < count; at += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(bytes + at), _MM_HINT_T1);
  }
}

const RowConverters kSse2RowConverters = {OneBitRow, TwoBitRow, MaskedRow, FetchAheadWithSse};

#else

// Elsewhere the path is never chosen.
const RowConverters kSse2RowConverters = {nullptr, nullptr, nullptr, nullptr};

#endif
