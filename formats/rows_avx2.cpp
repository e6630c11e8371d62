// Rows with AVX2: 32 pixel bytes (128 indices) per step for 2-bit rows, four
// bytes (32 indices) per store for 1-bit ones; the rest of a row goes
// through the SSE2 path.
#include "formats/row_conversion.h"
#include "formats/vector_rows.h"

#if defined(DRAVELLO_X86_ROWS)

#include <immintrin.h>
#include <stddef.h>
#include <string.h>

namespace {

DRAVELLO_AVX2 inline __m256i Load32(const uint8_t* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

DRAVELLO_AVX2 inline void Store32(uint8_t* out, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), value);
}

// The 256-bit unpacks work within each 128-bit half. With the source's
// four-byte groups 0, 2, 4, 6 in the low half and 1, 3, 5, 7 in the high
// one, each unpacked result holds eight consecutive source bytes' indices.
DRAVELLO_AVX2 inline __m256i EvenGroupsLow(__m256i bytes) {
  return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}

struct PixelPositions {
  __m256i at[4];  // at[i], byte j: the level of pixel i of source byte j
};

DRAVELLO_AVX2 inline PixelPositions LevelsByPosition(__m256i bytes) {
  const __m256i three = _mm256_set1_epi8(3);
  PixelPositions levels;
  levels.at[0] = _mm256_and_si256(_mm256_srli_epi16(bytes, 6), three);
  levels.at[1] = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), three);
  levels.at[2] = _mm256_and_si256(_mm256_srli_epi16(bytes, 2), three);
  levels.at[3] = _mm256_and_si256(bytes, three);
  return levels;
}

// Interleaves the positions (of source bytes in EvenGroupsLow order) into
// pixel order: 128 indices.
DRAVELLO_AVX2 inline void StoreInPixelOrder(const PixelPositions& pixels, uint8_t* out) {
  const __m256i leftLow = _mm256_unpacklo_epi8(pixels.at[0], pixels.at[1]);
  const __m256i rightLow = _mm256_unpacklo_epi8(pixels.at[2], pixels.at[3]);
  const __m256i leftHigh = _mm256_unpackhi_epi8(pixels.at[0], pixels.at[1]);
  const __m256i rightHigh = _mm256_unpackhi_epi8(pixels.at[2], pixels.at[3]);
  Store32(out, _mm256_unpacklo_epi16(leftLow, rightLow));
  Store32(out + 32, _mm256_unpackhi_epi16(leftLow, rightLow));
  Store32(out + 64, _mm256_unpacklo_epi16(leftHigh, rightHigh));
  Store32(out + 96, _mm256_unpackhi_epi16(leftHigh, rightHigh));
}

// Four source bytes are set in every 32-bit lane; a byte shuffle spreads
// byte k over output bytes 8k to 8k + 7, and output byte i keeps bit 7 - i % 8.
DRAVELLO_AVX2 DRAVELLO_ALIGN_STACK void OneBitRow(const uint8_t* row, int rowBytes, uint8_t flip,
                                                  uint8_t* out) {
  const __m256i flipAll = _mm256_set1_epi8(static_cast<char>(flip));
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bitOf = _mm256_set1_epi64x(0x0102040810204080ll);
  const __m256i one = _mm256_set1_epi8(1);
  int n = 0;
  for (; n + 4 <= rowBytes; n += 4) {
    int32_t four;
    memcpy(&four, row + n, 4);
    const __m256i bytes = _mm256_xor_si256(_mm256_set1_epi32(four), flipAll);
    const __m256i bits = _mm256_and_si256(_mm256_shuffle_epi8(bytes, spread), bitOf);
    Store32(out + 8 * static_cast<size_t>(n), _mm256_min_epu8(bits, one));
  }
  kTableRowConverters.oneBit(row + n, rowBytes - n, flip, out + 8 * static_cast<size_t>(n));
}

DRAVELLO_AVX2 DRAVELLO_ALIGN_STACK void TwoBitRow(const uint8_t* row, int rowBytes, uint8_t flip,
                                                  uint8_t* out) {
  const __m256i flipAll = _mm256_set1_epi8(static_cast<char>(flip));
  int n = 0;
  for (; n + 32 <= rowBytes; n += 32) {
    const __m256i bytes = EvenGroupsLow(_mm256_xor_si256(Load32(row + n), flipAll));
    StoreInPixelOrder(LevelsByPosition(bytes), out + 4 * static_cast<size_t>(n));
  }
  kSse2RowConverters.twoBit(row + n, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

// Each pixel byte gets its mask nibble in its high nibble, in the
// EvenGroupsLow order of the pixel bytes: a byte shuffle sets mask byte m
// into the low byte of the 16-bit lane of pixel bytes 2m and 2m + 1, and the
// lane or-ed with itself shifted left by 12 gives the odd byte the low
// nibble. Pixel i's mask bit is then bit 7 of the byte doubled i times, and
// a blend on that bit keeps the level or takes index 4.
DRAVELLO_AVX2 DRAVELLO_ALIGN_STACK void MaskedRow(const uint8_t* row, const uint8_t* mask, int rowBytes,
                                                  uint8_t flip, uint8_t* out) {
  const __m256i flipAll = _mm256_set1_epi8(static_cast<char>(flip));
  const __m256i transparent = _mm256_set1_epi8(4);
  const char z = -128;  // a shuffle index that gives 0
  const __m256i maskBytesInOrder = _mm256_setr_epi8(0, z, 1, z, 4, z, 5, z, 8, z, 9, z, 12, z, 13, z,  //
                                                    2, z, 3, z, 6, z, 7, z, 10, z, 11, z, 14, z, 15, z);
  int n = 0;
  for (; n + 32 <= rowBytes; n += 32) {
    PixelPositions pixels = LevelsByPosition(EvenGroupsLow(_mm256_xor_si256(Load32(row + n), flipAll)));
    const __m256i sixteen =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + n / 2)));
    const __m256i words = _mm256_shuffle_epi8(sixteen, maskBytesInOrder);
    __m256i visible = _mm256_or_si256(words, _mm256_slli_epi16(words, 12));
    for (int i = 0; i < 4; ++i) {
      pixels.at[i] = _mm256_blendv_epi8(transparent, pixels.at[i], visible);
      visible = _mm256_add_epi8(visible, visible);
    }
    StoreInPixelOrder(pixels, out + 4 * static_cast<size_t>(n));
  }
  kSse2RowConverters.masked(row + n, mask + n / 2, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

}  // namespace

const RowConverters kAvx2RowConverters = {OneBitRow, TwoBitRow, MaskedRow, FetchAheadWithSse};

#else

// Elsewhere the path is never chosen.
const RowConverters kAvx2RowConverters = {nullptr, nullptr, nullptr, nullptr};

#endif
