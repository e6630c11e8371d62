// The picture encoder: its bytes are the ones the test builders lay out by
// hand, the decoder reads back the levels it was given, a decoded file
// encodes to its own bytes, and every shape or pixel it cannot write is
// refused with its reason.
#include "formats/picture_encoder.h"

#include <gtest/gtest.h>
#include <string.h>

#include "formats/picture_decoder.h"
#include "tests/fixtures/picture_builders.h"

namespace {

struct ShapeCase {
  const char* label;
  PictureShape shape;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.label; }

const ShapeCase kShapes[] = {
    {"Pgd1", {Pgd, 1, false, 24, 5}},      {"Pgd2", {Pgd, 2, false, 16, 7}},
    {"Pgd2Masked", {Pgd, 2, true, 40, 3}}, {"Pgd2OneColumn", {Pgd, 2, true, 8, 1}},
    {"Icon", {Icon, 2, false, 32, 32}},    {"Sprite", {Sprite, 2, false, 48, 8}},
};

// Random values a shape can hold: levels 0-3 (0-1 for 1-bit) and, where it
// has transparency, transparent pixels.
Bytes RandomLevels(const PictureShape& shape, unsigned seed) {
  const bool transparency = ShapeHoldsTransparency(shape);
  Bytes levels = PatternLevels(shape.width, shape.height, transparency ? 5 : shape.depth == 1 ? 2 : 4, seed);
  return levels;
}

Bytes Encode(const PictureShape& shape, const Bytes& levels, int* result = nullptr,
             PixelPosition* where = nullptr) {
  uint64_t size = 0;
  int sized = EncodedPictureSize(shape, &size);
  Bytes out(size != 0 ? size : 1, 0xEE);
  int encoded = sized != kEncodeOk ? sized
                                   : EncodePicture(shape, PictureLevels{levels.data(), uint64_t(shape.width)},
                                                   out.data(), out.size(), where);
  if (result != nullptr) *result = encoded;
  if (encoded != kEncodeOk) return Bytes();
  return out;
}

// The decoder's indices with the device's own levels (no inversion).
Bytes Decode(const Bytes& file) {
  PictureSettings settings = {0x00FF00, true, true};
  PictureDescription picture =
      DescribePicture(file.data(), file.size(), file.size(), kSizeOfWholeInput, settings);
  if (picture.result != kPictureOk) return Bytes();
  Bytes pixels(PictureRowsSize(picture, uint64_t(picture.width)));
  PictureRows rows = {pixels.data(), uint64_t(picture.width), kRowsTopDown};
  if (ConvertPicturePixels(picture, file.data(), file.size(), false, rows, nullptr, nullptr) != kPictureOk)
    return Bytes();
  return pixels;
}

class EveryShape : public ::testing::TestWithParam<ShapeCase> {};

// The same bytes as the builders that pin the formats' layout by hand.
TEST_P(EveryShape, MatchesTheHandBuiltLayout) {
  const PictureShape& shape = GetParam().shape;
  const Bytes levels = RandomLevels(shape, 3);
  Bytes plain(levels.size()), shown(levels.size()), hidden(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    hidden[i] = levels[i] == kLevelTransparent;
    shown[i] = !hidden[i];
    plain[i] = hidden[i] ? 0 : levels[i];
  }
  Bytes expected;
  if (shape.kind == Icon) {
    expected = BuildIcon(plain);
  } else if (shape.kind == Sprite) {
    expected = BuildSprite(shape.width, plain, hidden);
  } else if (shape.depth == 1) {
    expected = BuildPgd1(shape.width, shape.height, plain);
  } else {
    expected = BuildPgd2(shape.width, shape.height, plain, shape.masked ? &shown : nullptr);
  }
  if (shape.kind == Pgd) {
    // The builder's size-after-header field is a token 1; the encoder's is the true count.
    const uint32_t after = static_cast<uint32_t>(expected.size() - 20);
    PutLittle(expected, 16, after, 4);
  }
  EXPECT_EQ(Encode(shape, levels), expected);
}

TEST_P(EveryShape, DecodesToTheLevelsGiven) {
  const PictureShape& shape = GetParam().shape;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const Bytes levels = RandomLevels(shape, seed);
    EXPECT_EQ(Decode(Encode(shape, levels)), levels) << "seed " << seed;
  }
}

// A file the decoder reads encodes back to itself (bytes 14-15 of a PGD,
// which readers ignore, written 0; hidden pixels' bits 0, as the encoder
// writes them).
TEST_P(EveryShape, DecodedFileEncodesToItself) {
  const PictureShape& shape = GetParam().shape;
  const Bytes original = Encode(shape, RandomLevels(shape, 7));
  Bytes withLeftovers = original;
  if (shape.kind == Pgd) {
    withLeftovers[14] = 0x12;
    withLeftovers[15] = 0x34;
  }
  EXPECT_EQ(Encode(shape, Decode(withLeftovers)), original);
}

INSTANTIATE_TEST_SUITE_P(Encoder, EveryShape, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.label; });

TEST(PictureEncoder, HeaderFields) {
  const PictureShape shape = {Pgd, 2, true, 16, 3};
  Bytes file = Encode(shape, Bytes(48, 1));
  ASSERT_EQ(file.size(), 20u + 12u + 6u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 20),
            (Bytes{'P', 'M', 'B', 'P', 38, 0, 0, 0, 2, 1, 16, 0, 3, 0, 0, 0, 18, 0, 0, 0}));
}

// A 1-bit picture: level 0 and transparent pixels are background (0),
// every other level foreground (1).
TEST(PictureEncoder, OneBitBackgroundAndForeground) {
  const PictureShape shape = {Pgd, 1, false, 8, 1};
  Bytes file = Encode(shape, Bytes{0, 1, 2, 3, kLevelTransparent, 0, 3, 0});
  ASSERT_EQ(file.size(), 21u);
  EXPECT_EQ(file[20], 0x72);  // 0111 0010
}

struct RefusalCase {
  const char* label;
  PictureShape shape;
  int result;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, ShapeRefused) {
  const RefusalCase& c = GetParam();
  uint64_t size = 99;
  EXPECT_EQ(EncodedPictureSize(c.shape, &size), c.result);
  EXPECT_EQ(size, 0u);
  Bytes out(64);
  Bytes levels(1 << 20);
  PictureLevels in = {levels.data(), uint64_t(c.shape.width > 0 ? c.shape.width : 1)};
  EXPECT_EQ(EncodePicture(c.shape, in, out.data(), out.size(), nullptr), c.result);
}

const RefusalCase kRefusals[] = {
    {"WidthNotMultipleOf8", {Pgd, 2, false, 12, 4}, kEncodeWidthNotMultiple},
    {"SpriteWidthNotMultipleOf8", {Sprite, 2, false, 20, 8}, kEncodeWidthNotMultiple},
    {"IconNot32Wide", {Icon, 2, false, 40, 32}, kEncodeWrongIconSize},
    {"IconNot32High", {Icon, 2, false, 32, 16}, kEncodeWrongIconSize},
    {"SpriteNot8High", {Sprite, 2, false, 16, 9}, kEncodeWrongSpriteHeight},
    {"MaskWithDepth1", {Pgd, 1, true, 8, 1}, kEncodeBadShape},
    {"Depth3", {Pgd, 3, false, 8, 1}, kEncodeBadShape},
    {"ZeroWidth", {Pgd, 2, false, 0, 1}, kEncodeBadShape},
    {"WidthBeyond16Bits", {Pgd, 2, false, 32768, 1}, kEncodeTooLarge},
    {"HeightBeyond16Bits", {Pgd, 1, false, 8, 32768}, kEncodeTooLarge},
    {"SpriteBeyond16Bits", {Sprite, 2, false, 32776, 8}, kEncodeTooLarge},
};

INSTANTIATE_TEST_SUITE_P(Encoder, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

TEST(PictureEncoder, LargestSidesAccepted) {
  uint64_t size = 0;
  EXPECT_EQ(EncodedPictureSize({Pgd, 2, true, 32760, 32767}, &size), kEncodeOk);
  EXPECT_EQ(size, 20u + uint64_t(32760) * 32767 / 4 + uint64_t(32760) * 32767 / 8);
  EXPECT_EQ(EncodedPictureSize({Sprite, 2, false, 32760, 8}, &size), kEncodeOk);
  EXPECT_EQ(size, uint64_t(32760) * 3);
}

// A transparent pixel where the kind has no transparency names its place,
// and the buffer is left as it was.
TEST(PictureEncoder, TransparentPixelRefusedWithItsPosition) {
  const PictureShape kinds[] = {{Pgd, 2, false, 16, 4}, {Icon, 2, false, 32, 32}};
  for (const PictureShape& shape : kinds) {
    Bytes levels(size_t(shape.width) * shape.height, 2);
    levels[size_t(2) * shape.width + 9] = kLevelTransparent;
    levels[size_t(3) * shape.width + 1] = kLevelTransparent;
    uint64_t size = 0;
    ASSERT_EQ(EncodedPictureSize(shape, &size), kEncodeOk);
    Bytes out(size, 0xEE);
    PixelPosition where = {-1, -1};
    EXPECT_EQ(EncodePicture(shape, PictureLevels{levels.data(), uint64_t(shape.width)}, out.data(),
                            out.size(), &where),
              kEncodeTransparentPixel);
    EXPECT_EQ(where.x, 9);
    EXPECT_EQ(where.y, 2);
    EXPECT_EQ(out, Bytes(size, 0xEE));
  }
}

TEST(PictureEncoder, ValueAboveTransparentRefused) {
  Bytes levels(8, 0);
  levels[5] = 9;
  int result = 0;
  PixelPosition where = {-1, -1};
  Encode({Sprite, 2, false, 8, 1}, levels, &result, &where);
  EXPECT_EQ(result, kEncodeWrongSpriteHeight);
  Encode({Pgd, 2, true, 8, 1}, levels, &result, &where);
  EXPECT_EQ(result, kEncodeBadLevel);
  EXPECT_EQ(where.x, 5);
}

TEST(PictureEncoder, SmallBufferRefused) {
  Bytes levels(64, 1);
  Bytes out(20 + 16 - 1);
  EXPECT_EQ(
      EncodePicture({Pgd, 2, false, 8, 8}, PictureLevels{levels.data(), 8}, out.data(), out.size(), nullptr),
      kEncodeBufferTooSmall);
}

}  // namespace
