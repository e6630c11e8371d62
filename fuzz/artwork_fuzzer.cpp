// libFuzzer target over the artwork readers: the input is a PNG or BMP file
// (or anything else), read into the encoder's levels under the choices its
// bytes ask for, then made into the picture those choices ask for.
//
// What is checked: a read that fails takes no more room at once than what
// a picture of a few million pixels takes anyway, or than the levels of
// the image data the file really holds (at most 8 pixels a byte, for 1-bit
// greys), so that a file whose rows are missing never costs the room its
// header declares; the levels and every count of a read that succeeds agree
// with one another; a picture made of them is the file its shape says. The
// memory limits of the run (tools/test-fuzz.sh) catch any room beyond what
// the bytes present justify.
//
// The choices are the XOR of every input byte: bits 0-1 the kind (PGD, PID,
// PSP, PGD), bit 2 1-bit depth, bits 3-4 the mask choice, bit 5 pad, bit 6
// strict, bit 7 the levels not inverted.
#include <sanitizer/allocator_interface.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <atomic>
#include <vector>

#include "artwork/artwork_encoder.h"
#include "artwork/artwork_levels.h"
#include "artwork/artwork_reader.h"
#include "formats/picture_decoder.h"
#include "fuzz/fuzz_check.h"

namespace {

// The room a picture's levels may take before its rows are shown to be
// there (artwork_reader.cpp's bound), and what libpng, zlib and a row of
// RGBA take beside it.
const size_t kRoomWithoutRows = (size_t(4) << 20) + (size_t(1) << 20);

std::atomic<size_t> largestAllocation{0};

void NoteAllocation(const volatile void*, size_t size) {
  size_t seen = largestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

void NoteFree(const volatile void*) {}

// What the image data the file holds inflate to, as a plain model: the
// bytes present of every IDAT chunk, wherever it stands, inflated until the
// stream ends or fails. 0 for a file that is no PNG.
uint64_t ImageDataPresent(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || memcmp(data, kSignature, 8) != 0) return 0;
  std::vector<uint8_t> stream;
  for (size_t at = 8; size - at >= 8;) {
    const size_t length =
        size_t(data[at]) << 24 | size_t(data[at + 1]) << 16 | size_t(data[at + 2]) << 8 | data[at + 3];
    const size_t present = length < size - at - 8 ? length : size - at - 8;
    if (memcmp(data + at + 4, "IDAT", 4) == 0)
      stream.insert(stream.end(), data + at + 8, data + at + 8 + present);
    if (length >= size - at - 8 || size - at - 8 - length < 4) break;
    at += 12 + length;
  }
  z_stream z;
  memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) return 0;
  uint8_t out[65536];
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  int result = Z_OK;
  do {
    z.next_out = out;
    z.avail_out = sizeof out;
    result = inflate(&z, Z_NO_FLUSH);
  } while (result == Z_OK && z.avail_out == 0);
  const uint64_t inflated = z.total_out;
  inflateEnd(&z);
  return inflated;
}

EncodeChoices ChoicesOf(uint8_t bits) {
  const ImageKind kinds[4] = {Pgd, Icon, Sprite, Pgd};
  EncodeChoices choices;
  choices.kind = kinds[bits & 3];
  choices.depth = choices.kind == Pgd && (bits & 4) != 0 ? 1 : 2;
  const MaskChoice masks[4] = {kMaskAuto, kMaskOn, kMaskOff, kMaskAuto};
  choices.mask = choices.kind == Pgd && choices.depth == 2 ? masks[bits >> 3 & 3] : kMaskAuto;
  choices.pad = (bits & 32) != 0;
  choices.strict = (bits & 64) != 0;
  choices.invert = (bits & 128) == 0;
  return choices;
}

bool Before(PixelPosition a, PixelPosition b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

// The levels and every count agree.
void CheckLevels(const ArtworkLevels& levels, const LevelRules& rules) {
  FUZZ_CHECK(levels.width >= 0 && levels.height >= 0 && levels.width <= kLargestDimension &&
             levels.height <= kLargestDimension);
  FUZZ_CHECK(levels.levels.size() == size_t(levels.width) * size_t(levels.height));
  uint64_t transparent = 0, foreground = 0;
  PixelPosition first = {-1, -1};
  for (size_t i = 0; i < levels.levels.size(); ++i) {
    const uint8_t value = levels.levels[i];
    FUZZ_CHECK(value <= 3 || value == kLevelTransparent);
    if (rules.oneBit) FUZZ_CHECK(value == 0 || value == 3 || value == kLevelTransparent);
    if (value == kLevelTransparent && transparent++ == 0)
      first = PixelPosition{static_cast<int>(i % levels.width), static_cast<int>(i / levels.width)};
    if (value == (rules.invert ? 3 : 0)) ++foreground;
  }
  FUZZ_CHECK(transparent == levels.transparentPixels);
  if (transparent > 0)
    FUZZ_CHECK(!Before(first, levels.firstTransparent) && !Before(levels.firstTransparent, first));
  FUZZ_CHECK(levels.notGreyPixels <= levels.transparentPixels);
  const int colours = levels.notGreyColourCount;
  FUZZ_CHECK(colours >= 0 && colours <= kFewColours + 1);
  FUZZ_CHECK((colours == 0) == (levels.notGreyPixels == 0));
  if (colours <= kFewColours) {
    uint64_t sum = 0;
    for (int i = 0; i < colours; ++i) {
      FUZZ_CHECK(levels.notGreyColourPixels[i] > 0);
      FUZZ_CHECK(levels.notGreyColours[i] <= 0xFFFFFFu);
      const uint32_t c = levels.notGreyColours[i];
      FUZZ_CHECK((c >> 16 & 0xFF) != (c >> 8 & 0xFF) || (c >> 8 & 0xFF) != (c & 0xFF));  // no grey
      if (i > 0) {
        FUZZ_CHECK(levels.notGreyColourPixels[i] < levels.notGreyColourPixels[i - 1] ||
                   (levels.notGreyColourPixels[i] == levels.notGreyColourPixels[i - 1] &&
                    levels.notGreyColours[i] > levels.notGreyColours[i - 1]));
      }
      sum += levels.notGreyColourPixels[i];
    }
    FUZZ_CHECK(sum == levels.notGreyPixels);
  }
  FUZZ_CHECK(rules.oneBit || levels.mergedGreys == 0);
  FUZZ_CHECK(levels.mergedGreys <= foreground);
  FUZZ_CHECK(levels.offLevelGreys + levels.transparentPixels <= levels.levels.size());
}

// A picture made of the levels is the file of its shape.
void CheckEncoded(const std::vector<uint8_t>& encoded, const ArtworkEncoding& encoding) {
  uint64_t size = 0;
  FUZZ_CHECK(EncodedPictureSize(encoding.shape, &size) == kEncodeOk && size == encoded.size());
  PictureSettings settings;
  settings.transparentColor = 0x00FF00;
  settings.iconSupport = encoding.shape.kind == Icon;
  settings.spriteSupport = encoding.shape.kind == Sprite;
  const PictureDescription description =
      DescribePicture(encoded.data(), encoded.size(), encoded.size(), kSizeOfWholeInput, settings);
  FUZZ_CHECK(description.result == kPictureOk ||
             (description.result == kPictureEmpty && encoded.size() == 0));
  FUZZ_CHECK(description.kind == encoding.shape.kind && description.width == encoding.shape.width &&
             description.height == encoding.shape.height);
  if (encoding.shape.kind == Pgd)
    FUZZ_CHECK(description.depth == encoding.shape.depth && description.masked == encoding.shape.masked);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t bits = 0;
  for (size_t i = 0; i < size; ++i) bits ^= data[i];
  const EncodeChoices choices = ChoicesOf(bits);
  const LevelRules rules = LevelRulesOf(choices);
  ArtworkLevels levels;
  ArtworkFailure failure;
  largestAllocation.store(0, std::memory_order_relaxed);
  const bool read = ReadArtworkLevels(data, size, rules, UINT64_MAX, &levels, &failure);
  if (!read) {
    FUZZ_CHECK(failure.result != kArtworkRead);
    const size_t largest = largestAllocation.load(std::memory_order_relaxed);
    if (largest > kRoomWithoutRows)
      FUZZ_CHECK(largest <= kRoomWithoutRows + 8 * ImageDataPresent(data, size));
    return 0;
  }
  CheckLevels(levels, rules);
  std::vector<uint8_t> encoded;
  ArtworkEncoding encoding;
  if (EncodeArtworkLevels(&levels, choices, &encoded, &encoding)) {
    FUZZ_CHECK(encoding.result == kArtworkEncoded);
    CheckEncoded(encoded, encoding);
  } else {
    FUZZ_CHECK(encoding.result != kArtworkEncoded);
  }
  return 0;
}
