/*
 * Builds repeatable test pictures, encodes them as files, and works out pixel by pixel the palette
 * indices a conversion is expected to give. PatternPicture fills a TestPicture, and
 * PictureFileBytes and ExpectedIndices both start from its levels and hidden arrays, so the file
 * and the expected block describe the same pixels. SourceOf lets the expectation cover data that
 * ends early, by telling which source bytes of a pixel lie within the available count. SamePixels
 * compares the final blocks.
 */
#include "tests/unit/reference_pictures.h"

#include <sstream>

void PrintTo(const TestPicture& picture, std::ostream* out) {
  *out << picture.name << " (" << picture.width << " x " << picture.height << ")";
}

TestPicture PatternPicture(const std::string& name, ImageKind kind, int depth, bool masked, int width,
                           int height, unsigned seed) {
  TestPicture picture;
  picture.name = name;
  picture.kind = kind;
  // Only Pgd pictures vary in depth; an icon or sprite gets 2 even when the caller passes 1.
  picture.depth = kind == Pgd ? depth : 2;
  picture.masked = kind == Pgd && depth == 2 && masked;
  picture.width = kind == Icon ? 32 : width;
  picture.height = kind == Icon ? 32 : kind == Sprite ? 8 : height;
  picture.levels = PatternLevels(picture.width, picture.height, picture.depth == 1 ? 2 : 4, seed);
  if (picture.masked || kind == Sprite) {
    // hidden is filled only here and stays empty otherwise, so it may be indexed only for masked
    // pictures and sprites.
    picture.hidden = PatternLevels(picture.width, picture.height, 2, seed + 1000);
  }
  return picture;
}

Bytes PictureFileBytes(const TestPicture& picture) {
  switch (picture.kind) {
    case Icon:
      return BuildIcon(picture.levels);
    case Sprite:
      return BuildSprite(picture.width, picture.levels, picture.hidden);
    case Pgd:
      break;
  }
  if (picture.depth == 1) return BuildPgd1(picture.width, picture.height, picture.levels);
  if (!picture.masked) return BuildPgd2(picture.width, picture.height, picture.levels);
  Bytes shown(picture.hidden.size());
  // The mask plane has the opposite sense to hidden: a 1 in it means the pixel shows.
  for (size_t i = 0; i < shown.size(); ++i) shown[i] = picture.hidden[i] ? 0 : 1;
  return BuildPgd2(picture.width, picture.height, picture.levels, &shown);
}

uint64_t PictureDataOffset(const TestPicture& picture) { return picture.kind == Pgd ? 20 : 0; }

uint64_t PictureDataBytes(const TestPicture& picture) {
  const uint64_t pixels = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
  // Three bits per pixel, two for the value and one for transparency: 40 x 8 gives 320 * 3 / 8 =
  // 120 bytes.
  if (picture.kind == Sprite) return pixels * 3 / 8;
  if (picture.depth == 1) return pixels / 8;
  // A masked 64 x 9 picture has 576 / 4 = 144 bytes of values and 576 / 8 = 72 of mask, 216 in
  // all.
  return picture.masked ? pixels / 4 + pixels / 8 : pixels / 4;
}

namespace {

// Where pixel (row, column) keeps its value and its transparency in the data,
// and whether those bytes are present.
struct PixelSource {
  bool valuePresent;   // PGD and icon: the byte that holds the value
  bool highPresent;    // sprite: plane A
  bool lowPresent;     // sprite: plane B
  bool hiddenPresent;  // mask byte (PGD) or transparency byte (sprite)
};

PixelSource SourceOf(const TestPicture& picture, int row, int column, uint64_t available) {
  PixelSource source = {true, true, true, true};
  const uint64_t width = static_cast<uint64_t>(picture.width);
  const uint64_t pixel = static_cast<uint64_t>(row) * width + static_cast<uint64_t>(column);
  if (picture.kind == Sprite) {
    // Sprite data runs in blocks 8 pixels wide of 24 bytes, three per row: plane A, plane B,
    // transparency. Row 2, column 10 starts at 1 * 24 + 2 * 3 = 30.
    const uint64_t rowStart = static_cast<uint64_t>(column / 8) * 24 + static_cast<uint64_t>(row) * 3;
    source.highPresent = rowStart < available;
    source.lowPresent = rowStart + 1 < available;
    source.hiddenPresent = rowStart + 2 < available;
    return source;
  }
  const uint64_t pixelsPerByte = picture.depth == 1 ? 8 : 4;
  source.valuePresent = pixel / pixelsPerByte < available;
  // The mask follows the 2-bit values, at byte 144 for 64 x 9. The result means something only for
  // masked pictures, and ExpectedIndices uses it only for those.
  const uint64_t maskStart = width * static_cast<uint64_t>(picture.height) / 4;
  source.hiddenPresent = maskStart + pixel / 8 < available;
  return source;
}

}  // namespace

Bytes ExpectedIndices(const TestPicture& picture, bool invert, uint64_t available) {
  const int width = picture.width;
  const int height = picture.height;
  const int top = picture.depth == 1 ? 1 : 3;
  Bytes out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const size_t at = static_cast<size_t>(row) * width + column;
      const PixelSource source = SourceOf(picture, row, column, available);
      int value = picture.levels[at];
      bool hidden = false;
      if (picture.kind == Sprite) {
        // A missing plane clears just its own bit: level 3 without plane B becomes 2.
        value = (source.highPresent ? value & 2 : 0) | (source.lowPresent ? value & 1 : 0);
        // Unlike a missing mask byte, a missing transparency byte leaves the sprite's pixel
        // opaque.
        hidden = source.hiddenPresent && picture.hidden[at] != 0;
      } else {
        if (!source.valuePresent) value = 0;
        // A missing mask byte reads as zero: the pixel is transparent.
        if (picture.masked) hidden = !source.hiddenPresent || picture.hidden[at] != 0;
      }
      // Missing data has already become 0 here, so with invert it shows as 3 at 2 bits, or 1 at 1
      // bit.
      int index = invert ? top - value : value;
      // Transparency comes after the inversion, so index 4 is the same with and without invert.
      if (hidden) index = 4;
      out[static_cast<size_t>(height - 1 - row) * width + column] = static_cast<uint8_t>(index);
    }
  }
  return out;
}

::testing::AssertionResult SamePixels(const Bytes& expected, const Bytes& actual, int width) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure()
           << "pixel blocks of " << expected.size() << " and " << actual.size() << " bytes";
  }
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // The count rises only on a difference, so first is set once, at the earliest one.
    if (expected[i] != actual[i] && differing++ == 0) first = i;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const size_t rows = expected.size() / static_cast<size_t>(width);
  std::ostringstream message;
  // The block is stored bottom row first, so the row is turned back: offset 70 in a 64 x 9 block
  // is picture row 9 - 1 - 1 = 7, column 6.
  message << differing << " pixels differ; first at picture row " << (rows - 1 - first / width) << ", column "
          << (first % width) << ": expected " << int(expected[first]) << ", got " << int(actual[first]);
  return ::testing::AssertionFailure() << message.str();
}
