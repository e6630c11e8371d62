// 32-bit pixels from the core: every kind of picture, widths around the
// vector steps, both byte orders and row orders, real or opaque
// transparency, into padded rows whose padding must stay untouched; the
// colours are worked out from each pixel's index in the plain reference.
#include "formats/picture_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/reference_pictures.h"

namespace {

const uint32_t kTransparentColour = 0x123456;  // red 0x12, green 0x34, blue 0x56
// No expected colour part (0, 0x12, 0x34, 0x55, 0x56, 0xAA or 0xFF) equals this value, so a pixel
// the conversion skipped shows up just as a written padding byte does.
const uint8_t kGuard = 0xA5;
const uint64_t kPadding = 12;

// The pixel's colour as R, G, B, A.
std::vector<uint8_t> ExpectedColour(const TestPicture& picture, uint8_t index, bool transparentClear) {
  // Tested before the depth, as entry 4 has the same colour for any picture. Red, green and blue
  // stay 12 34 56 even when alpha is 0; the clear variant changes alpha alone.
  if (index == 4) return {0x12, 0x34, 0x56, static_cast<uint8_t>(transparentClear ? 0 : 255)};
  if (picture.depth == 1) {
    const uint8_t level = index == 1 ? 255 : 0;
    return {level, level, level, 255};
  }
  // Steps of 85 spread four levels over 0 to 255: index 2 gives 170. The index is used unchecked,
  // so it must be 0 to 3 here.
  const uint8_t greys[4] = {0, 85, 170, 255};
  return {greys[index], greys[index], greys[index], 255};
}

struct Way {
  PictureRowOrder order;
  PixelByteOrder bytes;
  bool transparentClear;
};

// Converts the picture in one way and compares the block with the reference, pixel by pixel and
// then the padding of the same row.
void ExpectPixels(const TestPicture& picture, const Way& way) {
  SCOPED_TRACE(picture.name + (way.order == kRowsTopDown ? " top-down" : " bottom-up") +
               (way.bytes == kPixelsRgba ? " RGBA" : " BGRA") +
               (way.transparentClear ? " clear" : " opaque"));
  const Bytes file = PictureFileBytes(picture);
  // Support is switched on just for the kind under test; a PGD picture is described with both
  // flags off.
  const PictureSettings settings = {kTransparentColour, picture.kind == Icon, picture.kind == Sprite};
  const PictureDescription description =
      DescribePicture(file.data(), file.size(), file.size(), kSizeOfWholeInput, settings);
  // Fatal, because the block's size and the row loops below depend on a valid description.
  ASSERT_EQ(description.result, kPictureOk);
  const uint64_t width = static_cast<uint64_t>(picture.width);
  // In bytes: a picture 8 pixels wide has 32 bytes of colour and 12 of padding, so its rows start
  // 44 bytes apart.
  const uint64_t stride = 4 * width + kPadding;
  // The additional kPadding bytes keep the check behind the last row inside the vector, even if
  // the size leaves out that row's padding.
  Bytes block(PixelRowsSize(description, stride) + kPadding, kGuard);
  const PixelRows rows = {block.data(), stride, way.order, way.bytes};
  ASSERT_EQ(
      ConvertPictureColours(description, file.data(), file.size(), true,
                            PictureColoursOf(description, way.transparentClear), rows, nullptr, nullptr),
      kPictureOk);

  const Bytes bottomUp = ExpectedIndices(picture, true);
  // Shared by the pixel and padding checks and tested in all three loops, so a broken conversion
  // of a 32760-pixel row stops after five reports instead of flooding the log.
  int faults = 0;
  for (int r = 0; r < picture.height && faults < 5; ++r) {
    // r counts picture rows from the top. With height 3 and bottom-up rows, r = 0 lies in block
    // row 2; top-down it lies in block row 0.
    const uint64_t blockRow = static_cast<uint64_t>(way.order == kRowsTopDown ? r : picture.height - 1 - r);
    const uint8_t* row = block.data() + blockRow * stride;
    for (uint64_t x = 0; x < width && faults < 5; ++x) {
      // The reference stays bottom-up whatever the way under test, so its row is flipped here
      // independently of blockRow.
      const uint8_t index = bottomUp[(static_cast<uint64_t>(picture.height - 1 - r)) * width + x];
      std::vector<uint8_t> colour = ExpectedColour(picture, index, way.transparentClear);
      // Greys have three equal parts, so only pixels of index 4 tell the byte orders apart: 12 34
      // 56 becomes 56 34 12.
      if (way.bytes == kPixelsBgra) std::swap(colour[0], colour[2]);
      const std::vector<uint8_t> got(row + 4 * x, row + 4 * x + 4);
      if (got != colour) {
        ++faults;
        ADD_FAILURE() << "row " << r << ", column " << x << " (index " << int(index) << ")";
      }
    }
    // The block holds kPadding bytes after its last row too.
    const uint8_t* after = row + 4 * width;
    for (uint64_t i = 0; i < kPadding && faults < 5; ++i) {
      if (after[i] != kGuard) {
        ++faults;
        ADD_FAILURE() << "padding after row " << r << " written";
      }
    }
  }
}

TEST(PictureColours, EveryKindWidthAndOrderMatchesTheReference) {
  // 32760 is the largest multiple of 8 that a signed 16-bit width can hold. Seeds differ from
  // picture to picture, so the patterns do not depend on one sequence.
  const TestPicture pictures[] = {
      PatternPicture("masked_8x3", Pgd, 2, true, 8, 3, 1),
      PatternPicture("masked_16x2", Pgd, 2, true, 16, 2, 2),
      PatternPicture("masked_24x2", Pgd, 2, true, 24, 2, 3),
      PatternPicture("masked_1000x5", Pgd, 2, true, 1000, 5, 4),
      PatternPicture("masked_widest_32760x1", Pgd, 2, true, 32760, 1, 5),
      PatternPicture("plain_40x4", Pgd, 2, false, 40, 4, 6),
      PatternPicture("onebit_56x3", Pgd, 1, false, 56, 3, 7),
      PatternPicture("icon", Icon, 2, false, 32, 32, 8),
      PatternPicture("sprite_72", Sprite, 2, false, 72, 8, 9),
  };
  for (const TestPicture& picture : pictures) {
    for (PictureRowOrder order : {kRowsTopDown, kRowsBottomUp}) {
      for (PixelByteOrder bytes : {kPixelsRgba, kPixelsBgra}) {
        for (bool transparentClear : {false, true})
          ExpectPixels(picture, Way{order, bytes, transparentClear});
      }
    }
  }
}

// Transparency is real only where a picture has it: an icon's entry 4,
// which no pixel takes, stays opaque.
TEST(PictureColours, OnlyPicturesWithTransparencyGetAClearEntry) {
  // Both supports are on, so that the icon and the sprite can be described with the same settings
  // as the PGD pictures.
  const PictureSettings settings = {kTransparentColour, true, true};
  struct Case {
    const char* name;
    Bytes file;
    uint8_t alpha;
  };
  const Case cases[] = {
      {"masked", PictureFileBytes(PatternPicture("m", Pgd, 2, true, 8, 1)), 0},
      {"sprite", PictureFileBytes(PatternPicture("s", Sprite, 2, false, 8, 8)), 0},
      {"plain", PictureFileBytes(PatternPicture("p", Pgd, 2, false, 8, 1)), 255},
      {"icon", PictureFileBytes(PatternPicture("i", Icon, 2, false, 32, 32)), 255},
  };
  for (const Case& c : cases) {
    const PictureDescription d =
        DescribePicture(c.file.data(), c.file.size(), c.file.size(), kSizeOfWholeInput, settings);
    EXPECT_EQ(PictureColoursOf(d, true).entry[4].alpha, c.alpha) << c.name;
    // Without the request for clear transparency, entry 4 is opaque for all four kinds of file,
    // the masked picture and the sprite included.
    EXPECT_EQ(PictureColoursOf(d, false).entry[4].alpha, 255) << c.name;
  }
}

TEST(PictureColours, RowsTooNarrowAreRefusedWithNothingWritten) {
  const Bytes file = PictureFileBytes(PatternPicture("p", Pgd, 2, false, 16, 2));
  const PictureDescription d = DescribePicture(file.data(), file.size(), file.size(), kSizeOfWholeInput,
                                               PictureSettings{0, false, false});
  // Room for two full rows of 64 bytes, so the refusal has to come from the stride and not from a
  // lack of space.
  Bytes block(4 * 16 * 2, kGuard);
  // 60 bytes is one pixel short of the 64 that 16 pixels need; accepting it would let the second
  // row overwrite the end of the first.
  const PixelRows narrow = {block.data(), 4 * 16 - 4, kRowsTopDown, kPixelsRgba};
  EXPECT_EQ(ConvertPictureColours(d, file.data(), file.size(), true, PictureColoursOf(d, false), narrow,
                                  nullptr, nullptr),
            kPictureBadRows);
  EXPECT_EQ(block, Bytes(block.size(), kGuard));
}

}  // namespace
