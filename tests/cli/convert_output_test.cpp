// What `dravello convert` writes: decoded back, every kind of picture must
// give the pixels and palette its levels call for.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/cli/cli_test_folder.h"

namespace {

enum Format { kPng, kBmp };

// Compares only the leading entries, because a BMP palette has 256 of them while a picture uses at
// most five.
void ExpectPrefix(const std::vector<Rgb>& palette, const std::vector<Rgb>& expected) {
  // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  ASSERT_GE(palette.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(palette[i] == expected[i]) << "palette entry " << i << " is " << int(palette[i].red) << ","
                                           << int(palette[i].green) << "," << int(palette[i].blue);
  }
}

// The BMP is the DIB itself: headers as the host gets them, all 256 entries.
void ExpectBmpLayout(const WrittenImage& image, const Sample& sample, size_t fileLength) {
  // No row padding is counted. BMP rows are padded to multiples of four bytes, and this holds only
  // because every sample in the table has a width divisible by four. A 16 x 5 picture gives 80
  // pixel bytes and a file of 1078 + 80 = 1158.
  const uint32_t pixels = static_cast<uint32_t>(sample.width * sample.height);
  EXPECT_EQ(image.fileSize, fileLength);
  // File header, info header, then 256 palette entries of four bytes each, 1078 bytes in total.
  EXPECT_EQ(image.dataOffset, 14u + 40u + 1024u);
  EXPECT_EQ(image.infoSize, 40u);
  EXPECT_EQ(image.bmpHeight, sample.height);  // positive: bottom-up
  EXPECT_EQ(image.planes, 1);
  EXPECT_EQ(image.bitDepth, 8);
  EXPECT_EQ(image.compression, 0u);
  EXPECT_EQ(image.imageSize, pixels);
  EXPECT_EQ(image.colorsUsed, 256u);
  EXPECT_EQ(fileLength, 1078u + pixels);
  ASSERT_EQ(image.palette.size(), 256u);
  // Only the number of entries matters here, so any transparent colour would do.
  const size_t used = ExpectedPalette(sample, kGreen).size();
  // Entries the picture cannot use must be black, which includes entry 4 when there is no mask.
  for (size_t i = used; i < image.palette.size(); ++i) EXPECT_TRUE(image.palette[i] == Rgb({0, 0, 0})) << i;
  for (uint8_t reserved : image.paletteReserved) EXPECT_EQ(reserved, 0);
}

// The smallest PNG depth that holds the palette entries the kind can use.
int ExpectedPngDepth(const Sample& sample) {
  // Five entries need three bits, and PNG palettes allow only 1, 2, 4 or 8, so the depth becomes
  // 4.
  if (sample.usesTransparent) return 4;  // five entries
  return sample.depth == 1 ? 1 : 2;
}

class ConvertEveryKind : public CliFolderTest,
                         public ::testing::WithParamInterface<std::tuple<Sample, bool, Format>> {};

// Runs for five samples, with and without inversion, in both formats: 20 cases. Each one converts
// the file, decodes the result and compares it with expectations worked out from the levels.
TEST_P(ConvertEveryKind, PixelsAndPaletteFollowTheLevels) {
  const Sample& sample = std::get<0>(GetParam());
  const bool invert = std::get<1>(GetParam());
  const Format format = std::get<2>(GetParam());
  Put(sample);
  const std::string output = format == kPng ? "out.png" : "out.bmp";
  std::vector<std::string> args = Args({"convert", sample.fileName, "-o", output}, sample.recognition);
  if (!invert) args.push_back("--no-invert");

  CliRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  // The summary goes to stderr even on success, and stdout stays empty. The other tests pass -q
  // when they do not look at it.
  EXPECT_EQ(run.err, "1 picture written to " + output + "\n");
  EXPECT_EQ(run.out, "");

  WrittenImage image = format == kPng ? ReadPng(Path(output)) : ReadBmp(Path(output));
  ASSERT_TRUE(image.readable) << image.problem;
  EXPECT_EQ(image.width, sample.width);
  EXPECT_EQ(image.height, sample.height);
  EXPECT_EQ(image.indices, ExpectedIndices(sample, invert));
  if (format == kPng) {
    EXPECT_EQ(image.colorType, 3);  // palette
    EXPECT_EQ(image.bitDepth, ExpectedPngDepth(sample));
    // A PNG must hold exactly the usable entries, whereas the BMP branch expects the full 256.
    EXPECT_EQ(image.palette.size(), ExpectedPalette(sample, kGreen).size());
    EXPECT_TRUE(image.alpha.empty()) << "no tRNS unless asked for";
  } else {
    ExpectBmpLayout(image, sample, ReadFileBytes(Path(output)).size());
  }
  ExpectPrefix(image.palette, ExpectedPalette(sample, kGreen));
}

// Joins the three parameters into names such as GreyPgdInvertedPng or IconAsStoredBmp.
std::string KindCaseName(const ::testing::TestParamInfo<std::tuple<Sample, bool, Format>>& info) {
  return std::get<0>(info.param).label + (std::get<1>(info.param) ? "Inverted" : "AsStored") +
         (std::get<2>(info.param) == kPng ? "Png" : "Bmp");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConvertEveryKind,
                         ::testing::Combine(::testing::ValuesIn(EverySample()), ::testing::Bool(),
                                            ::testing::Values(kPng, kBmp)),
                         KindCaseName);

// The fixtures themselves must hold what the table relies on: every level,
// and both shown and transparent pixels where there is transparency.
TEST(CliSamples, CoverEveryLevelAndBothSidesOfTheMask) {
  for (const Sample& sample : EverySample()) {
    const int levels = sample.depth == 1 ? 2 : 4;
    for (int level = 0; level < levels; ++level) {
      // Only shown pixels count: a level that occurs solely under the mask would turn into index 4
      // and never be tested.
      bool seen = false;
      for (size_t i = 0; i < sample.levels.size(); ++i)
        seen = seen || (sample.levels[i] == level && !sample.hidden[i]);
      EXPECT_TRUE(seen) << sample.label << " shows no pixel of level " << level;
    }
    // Mask values are 0 or 1, so their sum is the number of transparent pixels. It must lie
    // strictly between none and all for a masked sample.
    int hidden = 0;
    for (uint8_t h : sample.hidden) hidden += h;
    if (sample.usesTransparent) {
      EXPECT_GT(hidden, 0) << sample.label;
      EXPECT_LT(hidden, static_cast<int>(sample.hidden.size())) << sample.label;
    } else {
      EXPECT_EQ(hidden, 0) << sample.label;
    }
  }
}

// The top row of the picture is the first row of the PNG and the last of
// the BMP: a picture white on top and black below must stay that way up.
TEST_F(CliFolderTest, PngAndBmpKeepTheTopRowOnTop) {
  // Inversion is on by default, so the stored 0 on top becomes index 3, white, and the stored 3
  // becomes 0, black.
  Bytes levels(16, 0);
  levels.insert(levels.end(), 16, 3);  // 8 x 4: two rows of 0, two rows of 3
  Put("topwhite.pgd", BuildPgd2(8, 4, levels));
  ASSERT_EQ(Run({"convert", "-q", "topwhite.pgd", "-o", "t.png"}).status, 0);
  ASSERT_EQ(Run({"convert", "-q", "topwhite.pgd", "-o", "t.bmp"}).status, 0);
  const std::vector<uint8_t> expected = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ReadPng(Path("t.png")).indices, expected);
  // The same expectation serves both formats, so ReadBmp has to return its rows top first. The raw
  // bytes below check the order in the file without relying on that.
  EXPECT_EQ(ReadBmp(Path("t.bmp")).indices, expected);
  const Bytes bmp = ReadFileBytes(Path("t.bmp"));
  // Must hold before the bytes are indexed: 8 x 4 pixels make 32 bytes after the 1078 bytes of
  // headers and palette.
  ASSERT_EQ(bmp.size(), 1078u + 32u);
  EXPECT_EQ(bmp[1078], 0) << "the file's first pixel row is the picture's bottom row";
  EXPECT_EQ(bmp[1078 + 31], 3) << "the file's last pixel row is the picture's top row";
}

// One choice of transparent colour, given through `options`, or the default green when they are
// empty.
struct ColorCase {
  const char* label;
  Sample sample;
  std::vector<std::string> options;
  Format format;
  Rgb transparent;  // what entry 4 must hold when the picture uses it
};

void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.label; }

class TransparentColor : public CliFolderTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(TransparentColor, GoesIntoPaletteEntryFour) {
  const ColorCase& c = GetParam();
  Put(c.sample);
  const std::string output = c.format == kPng ? "out.png" : "out.bmp";
  CliRun run =
      Run(Args(Args({"convert", "-q", c.sample.fileName, "-o", output}, c.sample.recognition), c.options));
  ASSERT_EQ(run.status, 0) << run.err;
  WrittenImage image = c.format == kPng ? ReadPng(Path(output)) : ReadBmp(Path(output));
  ASSERT_TRUE(image.readable) << image.problem;
  ExpectPrefix(image.palette, ExpectedPalette(c.sample, c.transparent));
  if (c.format == kPng) {
    // An unmasked picture must not gain a fifth entry merely because a colour was given.
    EXPECT_EQ(image.palette.size(), ExpectedPalette(c.sample, c.transparent).size());
  } else if (!c.sample.usesTransparent) {
    // A BMP always has an entry 4, so here the chosen colour must be ignored and the entry left
    // black.
    EXPECT_TRUE(image.palette[4] == Rgb({0, 0, 0}));
  }
  EXPECT_EQ(image.indices, ExpectedIndices(c.sample, true));
}

// The digits are read as red, green, blue in either case: 12AB34 and 12ab34 both give 0x12, 0xAB,
// 0x34. These and 0000ff differ between red and blue, so a swap of the two would show, which
// FF00FF alone could not reveal. The rows also use the option's short, separate and "=" forms.
INSTANTIATE_TEST_SUITE_P(
    Colors, TransparentColor,
    ::testing::Values(
        ColorCase{"MaskedDefaultGreen", MaskedPgdSample(), {}, kPng, {0, 255, 0}},
        ColorCase{"MaskedChosen", MaskedPgdSample(), {"-t", "12AB34"}, kPng, {0x12, 0xAB, 0x34}},
        ColorCase{"MaskedChosenBmp", MaskedPgdSample(), {"--transparent=12ab34"}, kBmp, {0x12, 0xAB, 0x34}},
        ColorCase{"SpriteChosen", SpriteSample(), {"--transparent", "FF00FF"}, kPng, {255, 0, 255}},
        ColorCase{"SpriteChosenBmp", SpriteSample(), {"-t", "0000ff"}, kBmp, {0, 0, 255}},
        ColorCase{"UnmaskedIgnoresIt", GreyPgdSample(), {"-t", "FF00FF"}, kPng, {0, 0, 0}},
        ColorCase{"UnmaskedIgnoresItBmp", GreyPgdSample(), {"-t", "FF00FF"}, kBmp, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.label); });

struct TrnsCase {
  const char* label;
  Sample sample;
  bool option;
  std::vector<uint8_t> alpha;  // the tRNS entries expected, empty for no chunk
};

void PrintTo(const TrnsCase& c, std::ostream* os) { *os << c.label; }

class PngTransparency : public CliFolderTest, public ::testing::WithParamInterface<TrnsCase> {};

// The indices and bit depth must be the same with and without the option; only the alpha list may
// change.
TEST_P(PngTransparency, MarksOnlyEntryFourAndOnlyWhenAsked) {
  const TrnsCase& c = GetParam();
  Put(c.sample);
  std::vector<std::string> args = Args({"convert", c.sample.fileName, "-o", "out.png"}, c.sample.recognition);
  if (c.option) args.push_back("--png-transparency");
  CliRun run = Run(args);
  ASSERT_EQ(run.status, 0) << run.err;
  WrittenImage image = ReadPng(Path("out.png"));
  ASSERT_TRUE(image.readable) << image.problem;
  EXPECT_EQ(image.alpha, c.alpha);
  // A masked picture keeps depth 4 without the option, since its fifth palette entry is still
  // there.
  EXPECT_EQ(image.bitDepth, ExpectedPngDepth(c.sample));
  EXPECT_EQ(image.indices, ExpectedIndices(c.sample, true));
}

// tRNS lists alpha by palette index from 0 and may stop early. The clear entry is the last, so the
// four opaque greys before it must be written out.
const std::vector<uint8_t> kEntryFourClear = {255, 255, 255, 255, 0};

// The last three rows ask for transparency in pictures without a mask, and no chunk may appear.
INSTANTIATE_TEST_SUITE_P(Chunks, PngTransparency,
                         ::testing::Values(TrnsCase{"Masked", MaskedPgdSample(), true, kEntryFourClear},
                                           TrnsCase{"Sprite", SpriteSample(), true, kEntryFourClear},
                                           TrnsCase{"MaskedWithoutOption", MaskedPgdSample(), false, {}},
                                           TrnsCase{"SpriteWithoutOption", SpriteSample(), false, {}},
                                           TrnsCase{"UnmaskedHasNothingToMark", GreyPgdSample(), true, {}},
                                           TrnsCase{"MonoHasNothingToMark", MonoPgdSample(), true, {}},
                                           TrnsCase{"IconHasNothingToMark", IconSample(), true, {}}),
                         [](const ::testing::TestParamInfo<TrnsCase>& info) {
                           // GoogleTest builds the test name from this, so labels must differ from
                           // one another within the table.
                           return std::string(info.param.label);
                         });

}  // namespace
