// The colours of a described picture and its conversion into 32-bit pixels:
// each row's indices are converted into the last quarter of the row itself,
// then widened there into pixels from the row's start.
#include "formats/picture_colours.h"

#include <string.h>

#include <atomic>

#include "formats/colour_rows.h"
#include "formats/row_conversion.h"
#include "formats/vector_rows.h"

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#if defined(DRAVELLO_X86_ROWS)
#include <cpuid.h>
#endif

namespace {

ColourWords WordsOf(const PictureColours& colours, PixelByteOrder order) {
  ColourWords words;
  for (int entry = 0; entry < kPictureColourCount; ++entry) {
    const PictureColour& colour = colours.entry[entry];
    uint8_t* bytes = words.bytes[entry];
    bytes[0] = order == kPixelsRgba ? colour.red : colour.blue;
    bytes[1] = colour.green;
    bytes[2] = order == kPixelsRgba ? colour.blue : colour.red;
    bytes[3] = colour.alpha;
  }
  return words;
}

#ifdef __wasm_simd128__

// Sixteen pixels a step: the five colours' 20 bytes are looked up by byte
// shuffles, each output byte's index being 4 x the pixel's index plus its
// channel. Bytes 0-15 come from one vector and 16-19 from another; a
// shuffle gives 0 for an index out of its 16 lanes, so OR joins them.
void WasmColourRow(const uint8_t* indices, uint64_t count, const ColourWords& words, uint8_t* out) {
  uint32_t fifth;
  memcpy(&fifth, words.bytes[kTransparentIndex], 4);
  const v128_t low = wasm_v128_load(words.bytes);
  const v128_t high = wasm_i32x4_make(static_cast<int32_t>(fifth), 0, 0, 0);
  const v128_t channels = wasm_v128_load(kChannelOfByte);
  const v128_t sixteen = wasm_i8x16_splat(16);
  uint64_t at = 0;
  for (; at + 16 <= count; at += 16) {
    const v128_t sixteenIndices = wasm_v128_load(indices + at);
    v128_t pixels[4];
    for (int quarter = 0; quarter < 4; ++quarter) {
      const v128_t four = wasm_i8x16_swizzle(sixteenIndices, wasm_v128_load(kSpreadIndices + 16 * quarter));
      const v128_t byteIndex = wasm_i8x16_add(wasm_i8x16_shl(four, 2), channels);
      pixels[quarter] = wasm_v128_or(wasm_i8x16_swizzle(low, byteIndex),
                                     wasm_i8x16_swizzle(high, wasm_i8x16_sub(byteIndex, sixteen)));
    }
    for (int quarter = 0; quarter < 4; ++quarter)
      wasm_v128_store(out + 4 * (at + 4 * quarter), pixels[quarter]);
  }
  TableColourRow(indices + at, count - at, words, out + 4 * at);
}

ColourRowProc ChosenColourRow() { return WasmColourRow; }

#elif defined(DRAVELLO_X86_ROWS)

const unsigned kSsse3Bit = 1u << 9;  // cpuid 1, ecx

// -1 until asked; cpuid is slow in a virtual machine, so it is asked once.
std::atomic<int> hasSsse3(-1);

bool ProcessorHasSsse3() {
  int known = hasSsse3.load(std::memory_order_relaxed);
  if (known < 0) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    known = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & kSsse3Bit) != 0 ? 1 : 0;
    hasSsse3.store(known, std::memory_order_relaxed);
  }
  return known == 1;
}

// The colours follow the row path in use: AVX2 with AVX2, SSSE3 beside SSE2
// where the processor has it, the table otherwise.
ColourRowProc ChosenColourRow() {
  switch (RowPathInUse()) {
    case kAvx2Rows:
      return Avx2ColourRow;
    case kSse2Rows:
      return ProcessorHasSsse3() ? Ssse3ColourRow : TableColourRow;
    default:
      return TableColourRow;
  }
}

#else

ColourRowProc ChosenColourRow() { return TableColourRow; }

#endif

}  // namespace

const uint8_t kSpreadIndices[64] = {0,  0,  0,  0,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  3,
                                    4,  4,  4,  4,  5,  5,  5,  5,  6,  6,  6,  6,  7,  7,  7,  7,
                                    8,  8,  8,  8,  9,  9,  9,  9,  10, 10, 10, 10, 11, 11, 11, 11,
                                    12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15};
const uint8_t kChannelOfByte[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

void TableColourRow(const uint8_t* indices, uint64_t count, const ColourWords& words, uint8_t* out) {
  uint64_t at = 0;
  for (; at + 4 <= count; at += 4) {
    const uint8_t a = indices[at], b = indices[at + 1], c = indices[at + 2], d = indices[at + 3];
    memcpy(out + 4 * at, words.bytes[a], 4);
    memcpy(out + 4 * at + 4, words.bytes[b], 4);
    memcpy(out + 4 * at + 8, words.bytes[c], 4);
    memcpy(out + 4 * at + 12, words.bytes[d], 4);
  }
  for (; at < count; ++at) {
    const uint8_t a = indices[at];
    memcpy(out + 4 * at, words.bytes[a], 4);
  }
}

PictureColours PictureColoursOf(const PictureDescription& picture, bool transparentClear) {
  PictureColours colours;
  for (int entry = 0; entry < kPictureColourCount; ++entry) {
    colours.entry[entry].red = picture.palette[entry].red;
    colours.entry[entry].green = picture.palette[entry].green;
    colours.entry[entry].blue = picture.palette[entry].blue;
    colours.entry[entry].alpha = 255;
  }
  if (transparentClear && PictureHasTransparency(picture)) colours.entry[kTransparentIndex].alpha = 0;
  return colours;
}

uint64_t PixelRowsSize(const PictureDescription& picture, uint64_t stride) {
  if (picture.width <= 0 || picture.height <= 0) return 0;
  return (static_cast<uint64_t>(picture.height) - 1) * stride + 4 * static_cast<uint64_t>(picture.width);
}

int ConvertPictureColours(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                          bool invertLevels, const PictureColours& colours, const PixelRows& rows,
                          PictureRowDone rowDone, void* context) {
  if (picture.result == kPictureEmpty) return kPictureEmpty;
  if (picture.result != kPictureOk) return kPictureNotRecognised;
  if (picture.width <= 0 || picture.height <= 0) return kPictureEmpty;
  const uint64_t width = static_cast<uint64_t>(picture.width);
  if (rows.pixels == nullptr || rows.stride < 4 * width) return kPictureBadRows;
  // Each row's indices lie in its own last quarter.
  const PictureRows indexRows = {rows.pixels + 3 * width, rows.stride, rows.order};
  const int result =
      ConvertPicturePixels(picture, input, inputSize, invertLevels, indexRows, rowDone, context);
  if (result != kPictureOk) return result;
  const ColourWords words = WordsOf(colours, rows.bytes);
  const ColourRowProc colourRow = ChosenColourRow();
  for (int r = 0; r < picture.height; ++r) {
    uint8_t* row = rows.pixels + static_cast<uint64_t>(r) * rows.stride;
    colourRow(row + 3 * width, width, words, row);
  }
  return kPictureOk;
}
