// Rows with AVX2: 32 pixel bytes (128 indices) per step for 2-bit rows,
// sixteen bytes (128 indices) for 1-bit ones; the rest of a row goes
// through the SSE2 path. Each kind also has a streamed form, whose stores go
// past the caches (see row_conversion.h).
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

DRAVELLO_AVX2 inline __m256i LoadSixteenTwice(const uint8_t* bytes) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

DRAVELLO_AVX2 inline __m256i LoadFourEverywhere(const uint8_t* bytes) {
  int32_t four;
  memcpy(&four, bytes, 4);
  return _mm256_set1_epi32(four);
}

// A streamed store needs an address that is a multiple of 32.
template <bool kStreamed>
DRAVELLO_AVX2 inline void Store32(uint8_t* out, __m256i value) {
  if (kStreamed) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), value);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), value);
  }
}

// The levels of pixel bytes, kept or (inverted) complemented: `shifted` holds
// the level in its low two bits.
template <bool kInvert>
DRAVELLO_AVX2 inline __m256i LevelBits(__m256i shifted, __m256i three) {
  return kInvert ? _mm256_andnot_si256(shifted, three) : _mm256_and_si256(shifted, three);
}

// Eight source bytes of a 2-bit row (four in each 128-bit half, as `order`
// picks them out of `bytes`) into 32 indices: each byte is set in the low
// byte of two 16-bit lanes, one for its pixels 0-1 and one for pixels 2-3,
// and multiplied by 1 + 2^10 or 2^4 + 2^14. That puts the lane's two pixels
// in bits 6-7 of its two bytes (the copies do not overlap, so no bit
// carries), and a shift by 6 brings them down.
DRAVELLO_AVX2 inline __m256i EightBytesShifted(__m256i bytes, __m256i order) {
  const __m256i factors = _mm256_set1_epi32(1025 | (16400 << 16));
  return _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(bytes, order), factors), 6);
}

const char z = -128;  // a shuffle index that gives 0

template <bool kStreamed, bool kInvert>
DRAVELLO_AVX2 int TwoBitSteps(const uint8_t* row, int rowBytes, uint8_t* out) {
  const __m256i firstEight = _mm256_setr_epi8(0, z, 0, z, 1, z, 1, z, 2, z, 2, z, 3, z, 3, z,  //
                                              4, z, 4, z, 5, z, 5, z, 6, z, 6, z, 7, z, 7, z);
  const __m256i nextEight = _mm256_add_epi8(firstEight, _mm256_set1_epi16(8));
  const __m256i three = _mm256_set1_epi8(3);
  int n = 0;
  for (; n + 32 <= rowBytes; n += 32) {
    for (int half = 0; half < 2; ++half) {
      const __m256i sixteen = LoadSixteenTwice(row + n + 16 * half);
      uint8_t* to = out + 4 * static_cast<size_t>(n) + 64 * half;
      Store32<kStreamed>(to, LevelBits<kInvert>(EightBytesShifted(sixteen, firstEight), three));
      Store32<kStreamed>(to + 32, LevelBits<kInvert>(EightBytesShifted(sixteen, nextEight), three));
    }
  }
  return n;
}

// A 1-bit step: four source bytes set in every 32-bit lane; a byte shuffle
// spreads byte k over output bytes 8k to 8k + 7, output byte i keeps bit
// 7 - i % 8 (its complement when inverted) and the minimum with 1 makes it
// the index.
template <bool kStreamed, bool kInvert>
DRAVELLO_AVX2 int OneBitSteps(const uint8_t* row, int rowBytes, uint8_t* out) {
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i bitOf = _mm256_set1_epi64x(0x0102040810204080ll);
  const __m256i one = _mm256_set1_epi8(1);
  int n = 0;
  for (; n + 16 <= rowBytes; n += 16) {
    for (int four = 0; four < 4; ++four) {
      const __m256i bytes = _mm256_shuffle_epi8(LoadFourEverywhere(row + n + 4 * four), spread);
      const __m256i bits = kInvert ? _mm256_andnot_si256(bytes, bitOf) : _mm256_and_si256(bytes, bitOf);
      Store32<kStreamed>(out + 8 * static_cast<size_t>(n) + 32 * four, _mm256_min_epu8(bits, one));
    }
  }
  return n;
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

// The shifts by 6, 4 and 2 as high halves of products, which run beside
// the shuffles rather than on their units.
template <bool kInvert>
DRAVELLO_AVX2 inline PixelPositions LevelsByPosition(__m256i bytes) {
  const __m256i three = _mm256_set1_epi8(3);
  PixelPositions levels;
  levels.at[0] = LevelBits<kInvert>(_mm256_mulhi_epu16(bytes, _mm256_set1_epi16(1 << 10)), three);
  levels.at[1] = LevelBits<kInvert>(_mm256_mulhi_epu16(bytes, _mm256_set1_epi16(1 << 12)), three);
  levels.at[2] = LevelBits<kInvert>(_mm256_mulhi_epu16(bytes, _mm256_set1_epi16(1 << 14)), three);
  levels.at[3] = LevelBits<kInvert>(bytes, three);
  return levels;
}

// Interleaves the positions (of source bytes in EvenGroupsLow order) into
// pixel order: 128 indices.
template <bool kStreamed>
DRAVELLO_AVX2 inline void StoreInPixelOrder(const PixelPositions& pixels, uint8_t* out) {
  const __m256i leftLow = _mm256_unpacklo_epi8(pixels.at[0], pixels.at[1]);
  const __m256i rightLow = _mm256_unpacklo_epi8(pixels.at[2], pixels.at[3]);
  const __m256i leftHigh = _mm256_unpackhi_epi8(pixels.at[0], pixels.at[1]);
  const __m256i rightHigh = _mm256_unpackhi_epi8(pixels.at[2], pixels.at[3]);
  Store32<kStreamed>(out, _mm256_unpacklo_epi16(leftLow, rightLow));
  Store32<kStreamed>(out + 32, _mm256_unpackhi_epi16(leftLow, rightLow));
  Store32<kStreamed>(out + 64, _mm256_unpacklo_epi16(leftHigh, rightHigh));
  Store32<kStreamed>(out + 96, _mm256_unpackhi_epi16(leftHigh, rightHigh));
}

// Each pixel byte gets its mask nibble in its high nibble, in the
// EvenGroupsLow order of the pixel bytes: a byte shuffle sets mask byte m
// into the low byte of the 16-bit lane of pixel bytes 2m and 2m + 1, and the
// lane or-ed with itself shifted left by 12 gives the odd byte the low
// nibble. Pixel i's mask bit is then bit 7 of the byte doubled i times, and
// a blend on that bit keeps the level or takes index 4.
template <bool kStreamed, bool kInvert>
DRAVELLO_AVX2 int MaskedSteps(const uint8_t* row, const uint8_t* mask, int rowBytes, uint8_t* out) {
  const __m256i transparent = _mm256_set1_epi8(4);
  const __m256i maskBytesInOrder = _mm256_setr_epi8(0, z, 1, z, 4, z, 5, z, 8, z, 9, z, 12, z, 13, z,  //
                                                    2, z, 3, z, 6, z, 7, z, 10, z, 11, z, 14, z, 15, z);
  int n = 0;
  for (; n + 32 <= rowBytes; n += 32) {
    PixelPositions pixels = LevelsByPosition<kInvert>(EvenGroupsLow(Load32(row + n)));
    const __m256i words = _mm256_shuffle_epi8(LoadSixteenTwice(mask + n / 2), maskBytesInOrder);
    __m256i visible = _mm256_or_si256(words, _mm256_mullo_epi16(words, _mm256_set1_epi16(1 << 12)));
    for (int i = 0; i < 4; ++i) {
      pixels.at[i] = _mm256_blendv_epi8(transparent, pixels.at[i], visible);
      visible = _mm256_add_epi8(visible, visible);
    }
    StoreInPixelOrder<kStreamed>(pixels, out + 4 * static_cast<size_t>(n));
  }
  return n;
}

template <bool kStreamed>
DRAVELLO_AVX2 DRAVELLO_ALIGN_STACK void OneBitRowAt(const uint8_t* row, int rowBytes, uint8_t flip,
                                                    uint8_t* out) {
  const int n = flip != 0 ? OneBitSteps<kStreamed, true>(row, rowBytes, out)
                          : OneBitSteps<kStreamed, false>(row, rowBytes, out);
  kSse2RowConverters.oneBit(row + n, rowBytes - n, flip, out + 8 * static_cast<size_t>(n));
}

template <bool kStreamed>
DRAVELLO_AVX2 DRAVELLO_ALIGN_STACK void TwoBitRowAt(const uint8_t* row, int rowBytes, uint8_t flip,
                                                    uint8_t* out) {
  const int n = flip != 0 ? TwoBitSteps<kStreamed, true>(row, rowBytes, out)
                          : TwoBitSteps<kStreamed, false>(row, rowBytes, out);
  kSse2RowConverters.twoBit(row + n, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

template <bool kStreamed>
DRAVELLO_AVX2 DRAVELLO_ALIGN_STACK void MaskedRowAt(const uint8_t* row, const uint8_t* mask, int rowBytes,
                                                    uint8_t flip, uint8_t* out) {
  const int n = flip != 0 ? MaskedSteps<kStreamed, true>(row, mask, rowBytes, out)
                          : MaskedSteps<kStreamed, false>(row, mask, rowBytes, out);
  kSse2RowConverters.masked(row + n, mask + n / 2, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

void OneBitRow(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  OneBitRowAt<false>(row, rowBytes, flip, out);
}

void TwoBitRow(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  TwoBitRowAt<false>(row, rowBytes, flip, out);
}

void MaskedRow(const uint8_t* row, const uint8_t* mask, int rowBytes, uint8_t flip, uint8_t* out) {
  MaskedRowAt<false>(row, mask, rowBytes, flip, out);
}

// The streamed rows: the bytes before the first whole cache line of the
// output through the tables, the rest streamed from there; where no whole
// number of source bytes reaches such a line, the ordinary way.
void OneBitRowStreamed(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  const int lead = StreamedRowLead(out, 8, 1, rowBytes);
  if (lead < 0) return OneBitRow(row, rowBytes, flip, out);
  kTableRowConverters.oneBit(row, lead, flip, out);
  OneBitRowAt<true>(row + lead, rowBytes - lead, flip, out + 8 * static_cast<size_t>(lead));
}

void TwoBitRowStreamed(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out) {
  const int lead = StreamedRowLead(out, 4, 1, rowBytes);
  if (lead < 0) return TwoBitRow(row, rowBytes, flip, out);
  kTableRowConverters.twoBit(row, lead, flip, out);
  TwoBitRowAt<true>(row + lead, rowBytes - lead, flip, out + 4 * static_cast<size_t>(lead));
}

void MaskedRowStreamed(const uint8_t* row, const uint8_t* mask, int rowBytes, uint8_t flip, uint8_t* out) {
  const int lead = StreamedRowLead(out, 4, 2, rowBytes);
  if (lead < 0) return MaskedRow(row, mask, rowBytes, flip, out);
  kTableRowConverters.masked(row, mask, lead, flip, out);
  MaskedRowAt<true>(row + lead, mask + lead / 2, rowBytes - lead, flip, out + 4 * static_cast<size_t>(lead));
}

}  // namespace

const RowConverters kAvx2RowConverters = {OneBitRow,         TwoBitRow,         MaskedRow,
                                          FetchAheadWithSse, OneBitRowStreamed, TwoBitRowStreamed,
                                          MaskedRowStreamed, StreamedRowsDone};

#else

// Elsewhere the path is never chosen.
const RowConverters kAvx2RowConverters = {nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr};

#endif
