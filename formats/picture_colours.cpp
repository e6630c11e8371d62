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

// Sixteen pixels a step: for each byte of a pixel (channel), the five
// colours' bytes of that channel lie in one vector, which a byte shuffle by
// the sixteen indices looks up; the four channels' vectors are then
// interleaved into pixels.
void WasmColourRow(const uint8_t* indices, uint64_t count, const ColourWords& words, uint8_t* out) {
  v128_t channel[4];
  for (int c = 0; c < 4; ++c) {
    uint8_t lanes[16] = {0};
    for (int entry = 0; entry < kPictureColourCount; ++entry) lanes[entry] = words.bytes[entry][c];
    channel[c] = wasm_v128_load(lanes);
  }
  uint64_t at = 0;
  for (; at + 16 <= count; at += 16) {
    const v128_t sixteenIndices = wasm_v128_load(indices + at);
    const v128_t first = wasm_i8x16_swizzle(channel[0], sixteenIndices);
    const v128_t second = wasm_i8x16_swizzle(channel[1], sixteenIndices);
    const v128_t third = wasm_i8x16_swizzle(channel[2], sixteenIndices);
    const v128_t fourth = wasm_i8x16_swizzle(channel[3], sixteenIndices);
    const v128_t firstPairsLow =
        wasm_i8x16_shuffle(first, second, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t firstPairsHigh =
        wasm_i8x16_shuffle(first, second, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    const v128_t lastPairsLow =
        wasm_i8x16_shuffle(third, fourth, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t lastPairsHigh =
        wasm_i8x16_shuffle(third, fourth, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    uint8_t* to = out + 4 * at;
    wasm_v128_store(to, wasm_i16x8_shuffle(firstPairsLow, lastPairsLow, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(to + 16, wasm_i16x8_shuffle(firstPairsLow, lastPairsLow, 4, 12, 5, 13, 6, 14, 7, 15));
    wasm_v128_store(to + 32, wasm_i16x8_shuffle(firstPairsHigh, lastPairsHigh, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(to + 48, wasm_i16x8_shuffle(firstPairsHigh, lastPairsHigh, 4, 12, 5, 13, 6, 14, 7, 15));
  }
  TableColourRow(indices + at, count - at, words, out + 4 * at);
}

ColourRowProc ChosenColourRow() { return WasmColourRow; }

// In the module, PGD pictures and icons skip the indices: each source byte's
// pixels are looked up whole (16 bytes for the four of a 2-bit byte, 32 for
// the eight of a 1-bit one) in tables made once a call, inversion included.
// One byte load, one vector load and one vector store a step run near the
// engine's memcpy speed; the shuffles of the two steps cost it more. Masked
// rows then put the transparent colour where a pixel's mask bit is clear.
//
// The tables lie at a fixed place, one set a thread, and the rows step their
// pointers: V8 looks a byte up in a table at a fixed place with one
// instruction fewer than through a pointer, and keeps stepped pointers in
// registers where it spills indexed ones. Together that took a sixth off the
// 2-bit rows' time and an eighth off the masked ones' (which the two steps
// had taken before). Only a walk without the caller's word after each row
// uses the tables, so that no call comes in again on the same thread before
// the walk is done.
struct WholeTables {
  // The pixels of each 2-bit byte; for a masked picture each xor the
  // transparent colour.
  alignas(16) uint8_t twoBit[256][16];
  alignas(16) uint8_t oneBit[256][32];  // the pixels of each 1-bit byte
};

thread_local WholeTables wholeTables;

// Where the rows go.
struct WholePixels {
  uint8_t* pixels;
  uint64_t stride;
  uint32_t transparent;  // the transparent colour's pixel
};

// `pixelsOf(value, k)` is the colour index of pixel k of a nibble's value
// (its two 2-bit pixels or four 1-bit ones); each byte's entry is its high
// nibble's pixels followed by its low nibble's.
template <int kPixelsPerNibble, typename PixelOf>
void FillTable(uint8_t* table, const ColourWords& words, uint8_t flip, PixelOf pixelOf) {
  const int nibbleBytes = 4 * kPixelsPerNibble;
  uint8_t nibbles[16][16];
  for (int value = 0; value < 16; ++value)
    for (int k = 0; k < kPixelsPerNibble; ++k)
      memcpy(nibbles[value] + 4 * k, words.bytes[pixelOf(value, k)], 4);
  for (int byte = 0; byte < 256; ++byte) {
    const int value = byte ^ flip;
    memcpy(table + 2 * nibbleBytes * byte, nibbles[value >> 4], static_cast<size_t>(nibbleBytes));
    memcpy(table + 2 * nibbleBytes * byte + nibbleBytes, nibbles[value & 15],
           static_cast<size_t>(nibbleBytes));
  }
}

// The 2-bit and 1-bit rows stay apart: one loop over the entry's size for
// both made the 2-bit rows a quarter slower under V8.
void WholeTwoBitRow(const uint8_t* row, const uint8_t*, int rowBytes, int done, void* context) {
  const WholePixels& whole = *static_cast<const WholePixels*>(context);
  uint8_t* out = whole.pixels + static_cast<uint64_t>(done) * whole.stride;
  const uint8_t* const end = row + rowBytes;
  for (; row + 4 <= end; row += 4, out += 64) {
    uint32_t four;
    memcpy(&four, row, 4);
    wasm_v128_store(out, wasm_v128_load(wholeTables.twoBit[four & 255]));
    wasm_v128_store(out + 16, wasm_v128_load(wholeTables.twoBit[(four >> 8) & 255]));
    wasm_v128_store(out + 32, wasm_v128_load(wholeTables.twoBit[(four >> 16) & 255]));
    wasm_v128_store(out + 48, wasm_v128_load(wholeTables.twoBit[four >> 24]));
  }
  for (; row < end; ++row, out += 16) wasm_v128_store(out, wasm_v128_load(wholeTables.twoBit[*row]));
}

void WholeOneBitRow(const uint8_t* row, const uint8_t*, int rowBytes, int done, void* context) {
  const WholePixels& whole = *static_cast<const WholePixels*>(context);
  uint8_t* out = whole.pixels + static_cast<uint64_t>(done) * whole.stride;
  const uint8_t* const end = row + rowBytes;
  for (; row + 4 <= end; row += 4, out += 128) {
    uint32_t four;
    memcpy(&four, row, 4);
    for (int q = 0; q < 4; ++q) {
      const uint8_t* pixels = wholeTables.oneBit[(four >> (8 * q)) & 255];
      wasm_v128_store(out + 32 * q, wasm_v128_load(pixels));
      wasm_v128_store(out + 32 * q + 16, wasm_v128_load(pixels + 16));
    }
  }
  for (; row < end; ++row, out += 32) {
    wasm_v128_store(out, wasm_v128_load(wholeTables.oneBit[*row]));
    wasm_v128_store(out + 16, wasm_v128_load(wholeTables.oneBit[*row] + 16));
  }
}

// Masked rows have an even number of pixel bytes. The two mask bytes of four
// pixel bytes, the first in the low byte, go into every lane: pixel p of
// those sixteen is shown where bit 7 - p (p < 8) or bit 23 - p is set, and
// maskBit[q] holds, in lane k, the bit of pixel 4q + k, one of the four
// pixels of byte q. With the table's pixels xor the transparent colour, an
// and-not clears the hidden ones and an xor gives them that colour and the
// shown ones theirs again.
void WholeMaskedRow(const uint8_t* row, const uint8_t* mask, int rowBytes, int done, void* context) {
  const WholePixels& whole = *static_cast<const WholePixels*>(context);
  uint8_t* out = whole.pixels + static_cast<uint64_t>(done) * whole.stride;
  const v128_t transparent = wasm_i32x4_splat(static_cast<int32_t>(whole.transparent));
  const v128_t none = wasm_i32x4_splat(0);
  const v128_t maskBit[4] = {
      wasm_u32x4_const(0x80, 0x40, 0x20, 0x10), wasm_u32x4_const(0x08, 0x04, 0x02, 0x01),
      wasm_u32x4_const(0x8000, 0x4000, 0x2000, 0x1000), wasm_u32x4_const(0x0800, 0x0400, 0x0200, 0x0100)};
  const auto shownOrTransparent = [&](v128_t apart, v128_t maskBits, int q) {
    const v128_t hidden = wasm_i32x4_eq(wasm_v128_and(maskBits, maskBit[q]), none);
    return wasm_v128_xor(wasm_v128_andnot(apart, hidden), transparent);
  };
  const uint8_t* const end = row + (rowBytes & ~3);
  for (; row < end; row += 4, mask += 2, out += 64) {
    uint32_t four;
    uint16_t two;
    memcpy(&four, row, 4);
    memcpy(&two, mask, 2);
    const v128_t maskBits = wasm_i32x4_splat(two);
    for (int q = 0; q < 4; ++q) {
      const v128_t pixels = wasm_v128_load(wholeTables.twoBit[(four >> (8 * q)) & 255]);
      wasm_v128_store(out + 16 * q, shownOrTransparent(pixels, maskBits, q));
    }
  }
  // A row of 4k + 2 bytes ends in two.
  if ((rowBytes & 3) != 0) {
    const v128_t maskBits = wasm_i32x4_splat(mask[0]);
    for (int q = 0; q < 2; ++q) {
      const v128_t pixels = wasm_v128_load(wholeTables.twoBit[row[q]]);
      wasm_v128_store(out + 16 * q, shownOrTransparent(pixels, maskBits, q));
    }
  }
}

int ConvertWholePixels(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                       bool invertLevels, const ColourWords& words, const PixelRows& rows) {
  WholePixels whole;
  whole.pixels = rows.pixels;
  whole.stride = rows.stride;
  const uint8_t flip = invertLevels ? 0xFF : 0x00;
  if (picture.depth == 1) {
    FillTable<4>(wholeTables.oneBit[0], words, flip, [](int value, int k) { return (value >> (3 - k)) & 1; });
    return WalkPictureRows(picture, input, inputSize, rows.order, WholeOneBitRow, &whole, nullptr, nullptr);
  }
  FillTable<2>(wholeTables.twoBit[0], words, flip,
               [](int value, int k) { return (value >> (2 - 2 * k)) & 3; });
  memcpy(&whole.transparent, words.bytes[kTransparentIndex], 4);
  if (!picture.masked)
    return WalkPictureRows(picture, input, inputSize, rows.order, WholeTwoBitRow, &whole, nullptr, nullptr);
  const v128_t transparent = wasm_i32x4_splat(static_cast<int32_t>(whole.transparent));
  for (int byte = 0; byte < 256; ++byte)
    wasm_v128_store(wholeTables.twoBit[byte],
                    wasm_v128_xor(wasm_v128_load(wholeTables.twoBit[byte]), transparent));
  return WalkPictureRows(picture, input, inputSize, rows.order, WholeMaskedRow, &whole, nullptr, nullptr);
}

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

// The rows being widened, and the caller's word after each row.
struct WideningRows {
  uint8_t* pixels;
  uint64_t stride;
  uint64_t width;
  ColourWords words;
  ColourRowProc colourRow;
  int widened;  // rows done, from the first in memory
  PictureRowDone rowDone;
  void* context;
};

void WidenRowAt(const WideningRows& rows, int r) {
  uint8_t* row = rows.pixels + static_cast<uint64_t>(r) * rows.stride;
  rows.colourRow(row + 3 * rows.width, rows.width, rows.words, row);
}

// After each row of indices (rows come in memory order): the row widened,
// then the caller told.
int WidenRow(int done, int last, void* context) {
  WideningRows& rows = *static_cast<WideningRows*>(context);
  WidenRowAt(rows, done);
  rows.widened = done + 1;
  return rows.rowDone != nullptr ? rows.rowDone(done, last, rows.context) : 0;
}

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
    colours.entry[entry] = picture.palette[entry];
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
#ifdef __wasm_simd128__
  if (picture.kind != Sprite && rowDone == nullptr)
    return ConvertWholePixels(picture, input, inputSize, invertLevels, WordsOf(colours, rows.bytes), rows);
#endif
  // Each row's indices lie in its own last quarter, and are widened as soon
  // as they are there, while the row is still in the cache.
  const PictureRows indexRows = {rows.pixels + 3 * width, rows.stride, rows.order};
  WideningRows widening = {rows.pixels,       rows.stride, width,   WordsOf(colours, rows.bytes),
                           ChosenColourRow(), 0,           rowDone, context};
  const int result =
      ConvertPicturePixels(picture, input, inputSize, invertLevels, indexRows, WidenRow, &widening);
  if (result != kPictureOk) return result;
  // Sprites are converted whole, without a word after each row.
  for (int r = widening.widened; r < picture.height; ++r) WidenRowAt(widening, r);
  return kPictureOk;
}
