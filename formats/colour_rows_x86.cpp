// Indices to 32-bit pixels with x86 byte shuffles: each index, spread over
// its pixel's four bytes, becomes 4 x index + channel, which picks the
// colour's byte out of the first four colours' 16 bytes; index 4, whose
// bytes lie past them, takes the fifth colour by a select.
#include "formats/colour_rows.h"
#include "formats/vector_rows.h"

#if defined(DRAVELLO_X86_ROWS)

#include <immintrin.h>
#include <string.h>

#define DRAVELLO_SSSE3 __attribute__((target("ssse3")))

namespace {

int32_t FifthColour(const ColourWords& words) {
  int32_t fifth;
  memcpy(&fifth, words.bytes[kTransparentIndex], 4);
  return fifth;
}

// An unaligned 16-byte load, for either path.
DRAVELLO_SSSE3 inline __m128i Load16(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

}  // namespace

// Sixteen pixels a step, four stores of four pixels.
DRAVELLO_SSSE3 DRAVELLO_ALIGN_STACK void Ssse3ColourRow(const uint8_t* indices, uint64_t count,
                                                        const ColourWords& words, uint8_t* out) {
  const __m128i firstFour = Load16(words.bytes[0]);
  const __m128i fifth = _mm_set1_epi32(FifthColour(words));
  const __m128i transparent = _mm_set1_epi8(kTransparentIndex);
  const __m128i channels = Load16(kChannelOfByte);
  uint64_t at = 0;
  for (; at + 16 <= count; at += 16) {
    const __m128i sixteen = Load16(indices + at);
    __m128i pixels[4];
    for (int quarter = 0; quarter < 4; ++quarter) {
      const __m128i index = _mm_shuffle_epi8(sixteen, Load16(kSpreadIndices + 16 * quarter));
      // Indices are at most 4, so no bit crosses into the next byte.
      const __m128i byteIndex = _mm_add_epi8(_mm_slli_epi16(index, 2), channels);
      const __m128i isFifth = _mm_cmpeq_epi8(index, transparent);
      pixels[quarter] = _mm_or_si128(_mm_andnot_si128(isFifth, _mm_shuffle_epi8(firstFour, byteIndex)),
                                     _mm_and_si128(isFifth, fifth));
    }
    for (int quarter = 0; quarter < 4; ++quarter)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * (at + 4 * quarter)), pixels[quarter]);
  }
  TableColourRow(indices + at, count - at, words, out + 4 * at);
}

// Sixteen pixels a step, two stores of eight: both 128-bit halves hold all
// sixteen indices, since a shuffle stays within its half.
DRAVELLO_AVX2 DRAVELLO_ALIGN_STACK void Avx2ColourRow(const uint8_t* indices, uint64_t count,
                                                      const ColourWords& words, uint8_t* out) {
  const __m256i firstFour = _mm256_broadcastsi128_si256(Load16(words.bytes[0]));
  const __m256i fifth = _mm256_set1_epi32(FifthColour(words));
  const __m256i transparent = _mm256_set1_epi8(kTransparentIndex);
  const __m256i channels = _mm256_broadcastsi128_si256(Load16(kChannelOfByte));
  uint64_t at = 0;
  for (; at + 16 <= count; at += 16) {
    const __m256i sixteen = _mm256_broadcastsi128_si256(Load16(indices + at));
    __m256i pixels[2];
    for (int half = 0; half < 2; ++half) {
      const __m256i index = _mm256_shuffle_epi8(
          sixteen, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSpreadIndices + 32 * half)));
      const __m256i byteIndex = _mm256_add_epi8(_mm256_slli_epi16(index, 2), channels);
      const __m256i isFifth = _mm256_cmpeq_epi8(index, transparent);
      pixels[half] = _mm256_blendv_epi8(_mm256_shuffle_epi8(firstFour, byteIndex), fifth, isFifth);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * at), pixels[0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * at + 32), pixels[1]);
  }
  TableColourRow(indices + at, count - at, words, out + 4 * at);
}

#endif
