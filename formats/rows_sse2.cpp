// Rows with SSE2: sixteen pixel bytes (64 indices) per step for 2-bit rows,
// eight (64 indices) for 1-bit ones, the rest of a row through the tables.
// Each kind also has a streamed form, whose stores go past the caches (see
// row_conversion.h).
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

// A streamed store needs an address that is a multiple of 16.
template <bool kStreamed>
DRAVELLO_SSE2 inline void StoreSixteen(uint8_t* out, __m128i value) {
  if (kStreamed) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out), value);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), value);
  }
}

// The low two bits of `shifted`, or (inverted) their complement.
template <bool kInvert>
DRAVELLO_SSE2 inline __m128i LevelBits(__m128i shifted, __m128i three) {
  return kInvert ? _mm_andnot_si128(shifted, three) : _mm_and_si128(shifted, three);
}

// 2-bit pixels by their position in the byte: at[i] holds, in byte j, the
// level of pixel i of source byte j (the source shifted by 6 - 2i).
struct PixelPositions {
  __m128i at[4];
};

template <bool kInvert>
DRAVELLO_SSE2 inline PixelPositions LevelsByPosition(__m128i bytes) {
  const __m128i three = _mm_set1_epi8(3);
  PixelPositions levels;
  levels.at[0] = LevelBits<kInvert>(_mm_srli_epi16(bytes, 6), three);
  levels.at[1] = LevelBits<kInvert>(_mm_srli_epi16(bytes, 4), three);
  levels.at[2] = LevelBits<kInvert>(_mm_srli_epi16(bytes, 2), three);
  levels.at[3] = LevelBits<kInvert>(bytes, three);
  return levels;
}

// Interleaves the positions into pixel order: 64 indices.
template <bool kStreamed>
DRAVELLO_SSE2 inline void StoreInPixelOrder(const PixelPositions& pixels, uint8_t* out) {
  const __m128i leftLow = _mm_unpacklo_epi8(pixels.at[0], pixels.at[1]);
  const __m128i rightLow = _mm_unpacklo_epi8(pixels.at[2], pixels.at[3]);
  const __m128i leftHigh = _mm_unpackhi_epi8(pixels.at[0], pixels.at[1]);
  const __m128i rightHigh = _mm_unpackhi_epi8(pixels.at[2], pixels.at[3]);
  StoreSixteen<kStreamed>(out, _mm_unpacklo_epi16(leftLow, rightLow));
  StoreSixteen<kStreamed>(out + 16, _mm_unpackhi_epi16(leftLow, rightLow));
  StoreSixteen<kStreamed>(out + 32, _mm_unpacklo_epi16(leftHigh, rightHigh));
  StoreSixteen<kStreamed>(out + 48, _mm_unpackhi_epi16(leftHigh, rightHigh));
}

// Each source byte is spread over the eight output bytes of its pixels
// (unpacking it with itself three times), and output byte k keeps bit 7 - k
// (its complement when inverted).
template <bool kStreamed, bool kInvert>
DRAVELLO_SSE2 int OneBitSteps(const uint8_t* row, int rowBytes, uint8_t* out) {
  const __m128i bitOf = _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i one = _mm_set1_epi8(1);
  int n = 0;
  for (; n + 8 <= rowBytes; n += 8) {
    const __m128i bytes = LoadEight(row + n);
    const __m128i twice = _mm_unpacklo_epi8(bytes, bytes);
    const __m128i low = _mm_unpacklo_epi16(twice, twice);
    const __m128i high = _mm_unpackhi_epi16(twice, twice);
    const __m128i pairs[4] = {_mm_unpacklo_epi32(low, low), _mm_unpackhi_epi32(low, low),
                              _mm_unpacklo_epi32(high, high), _mm_unpackhi_epi32(high, high)};
    uint8_t* to = out + 8 * static_cast<size_t>(n);
    for (int k = 0; k < 4; ++k) {
      const __m128i bits = kInvert ? _mm_andnot_si128(pairs[k], bitOf) : _mm_and_si128(pairs[k], bitOf);
      StoreSixteen<kStreamed>(to + 16 * k, _mm_min_epu8(bits, one));
    }
  }
  return n;
}

template <bool kStreamed, bool kInvert>
DRAVELLO_SSE2 int TwoBitSteps(const uint8_t* row, int rowBytes, uint8_t* out) {
  int n = 0;
  for (; n + 16 <= rowBytes; n += 16) {
    StoreInPixelOrder<kStreamed>(LevelsByPosition<kInvert>(LoadSixteen(row + n)),
                                 out + 4 * static_cast<size_t>(n));
  }
  return n;
}

// Each pixel byte gets its mask nibble in its high nibble: the mask byte's
// own for even bytes, the mask byte shifted left by 4 for odd ones. Pixel i's
// bit 7 - i, where clear, is or-ed into its level (a value of at least 16),
// and the minimum with 4 then makes the hidden pixel's index 4.
template <bool kStreamed, bool kInvert>
DRAVELLO_SSE2 int MaskedSteps(const uint8_t* row, const uint8_t* mask, int rowBytes, uint8_t* out) {
  const __m128i transparent = _mm_set1_epi8(4);
  const __m128i zero = _mm_setzero_si128();
  int n = 0;
  for (; n + 16 <= rowBytes; n += 16) {
    PixelPositions pixels = LevelsByPosition<kInvert>(LoadSixteen(row + n));
    const __m128i words = _mm_unpacklo_epi8(LoadEight(mask + n / 2), zero);
    const __m128i maskOfByte = _mm_or_si128(words, _mm_slli_epi16(words, 12));
    for (int i = 0; i < 4; ++i) {
      const __m128i hidden = _mm_andnot_si128(maskOfByte, _mm_set1_epi8(static_cast<char>(0x80 >> i)));
      pixels.at[i] = _mm_min_epu8(_mm_or_si128(pixels.at[i], hidden), transparent);
    }
    StoreInPixelOrder<kStreamed>(pixels, out + 4 * static_cast<size_t>(n));
  }
  return n;
}

template <bool kStreamed>
DRAVELLO_SSE2 DRAVELLO_ALIGN_STACK void OneBitRowAt(const uint8_t* row, int rowBytes, uint8_t flip,
                                                    uint8_t* out) {
  const int n = flip != 0 ? OneBitSteps<kStreamed, true>(row, rowBytes, out)
                          : OneBitSteps<kStreamed, false>(row, rowBytes, out);
  kTableRowConverters.oneBit(row + n, rowBytes - n, flip, out + 8 * static_cast<size_t>(n));
}

template <bool kStreamed>
DRAVELLO_SSE2 DRAVELLO_ALIGN_STACK void TwoBitRowAt(const uint8_t* row, int rowBytes, uint8_t flip,
                                                    uint8_t* out) {
  const int n = flip != 0 ? TwoBitSteps<kStreamed, true>(row, rowBytes, out)
                          : TwoBitSteps<kStreamed, false>(row, rowBytes, out);
  kTableRowConverters.twoBit(row + n, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
}

template <bool kStreamed>
DRAVELLO_SSE2 DRAVELLO_ALIGN_STACK void MaskedRowAt(const uint8_t* row, const uint8_t* mask, int rowBytes,
                                                    uint8_t flip, uint8_t* out) {
  const int n = flip != 0 ? MaskedSteps<kStreamed, true>(row, mask, rowBytes, out)
                          : MaskedSteps<kStreamed, false>(row, mask, rowBytes, out);
  kTableRowConverters.masked(row + n, mask + n / 2, rowBytes - n, flip, out + 4 * static_cast<size_t>(n));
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

// The streamed rows, as in the AVX2 path: the bytes before the output's
// first whole cache line through the tables, the rest streamed.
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

// One prefetch per cache line, into the second-level cache: measured on a
// busy machine, it leaves the first level's few outstanding misses to the
// stores and converts masked rows faster than a fetch into the first level.
DRAVELLO_SSE2 void FetchAheadWithSse(const uint8_t* bytes, uint64_t count) {
  for (uint64_t at = 0; at < count; at += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(bytes + at), _MM_HINT_T1);
  }
}

// Makes the streamed stores before it visible to every reader, as ordinary
// stores are.
DRAVELLO_SSE2 void StreamedRowsDone() { _mm_sfence(); }

const RowConverters kSse2RowConverters = {OneBitRow,         TwoBitRow,         MaskedRow,
                                          FetchAheadWithSse, OneBitRowStreamed, TwoBitRowStreamed,
                                          MaskedRowStreamed, StreamedRowsDone};

#else

// Elsewhere the path is never chosen.
const RowConverters kSse2RowConverters = {nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr};

#endif
