// dravello encode: artwork of every PNG and BMP layout becomes the PGD, PID
// or PSP file of its levels; convert then encode gives the original back;
// the colour rules; every refusal with its message and no file left.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "tests/cli/artwork_files.h"
#include "tests/cli/cli_test_folder.h"

namespace {

struct KindCase {
  const char* label;
  const char* kind;  // --kind
  int depth;
  bool masked;
  int width;
  int height;
  const char* extension;
  const char* recognition;  // what convert needs to see the file
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }

const KindCase kKinds[] = {
    {"Pgd1", "pgd", 1, false, 16, 5, ".pgd", ""},
    {"Pgd2", "pgd", 2, false, 24, 6, ".pgd", ""},
    {"Pgd2Masked", "pgd", 2, true, 16, 4, ".pgd", ""},
    {"Icon", "pid", 2, false, 32, 32, ".pid", "--icons"},
    {"Sprite", "psp", 2, false, 24, 8, ".psp", "--sprites"},
};

bool HasTransparency(const KindCase& c) { return c.masked || std::string(c.kind) == "psp"; }

// Levels a kind holds: white and black for 1 bit, the four levels, and
// transparent pixels (4) where it has transparency; pixel 0 is always
// transparent there, so that auto gives a mask.
Bytes RandomLevelsFor(const KindCase& c, unsigned seed) {
  Bytes levels = PatternLevels(c.width, c.height, HasTransparency(c) ? 5 : c.depth == 1 ? 2 : 4, seed);
  for (uint8_t& level : levels)
    if (c.depth == 1) level = level * 3;
  if (HasTransparency(c)) levels[0] = 4;
  return levels;
}

// The file the levels make, laid out by the test builders: hidden pixels'
// bits 0, a PGD's size-after-header field the true count.
Bytes ExpectedFile(const KindCase& c, const Bytes& levels) {
  Bytes plain(levels.size()), shown(levels.size()), hidden(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) {
    hidden[i] = levels[i] == 4;
    shown[i] = !hidden[i];
    plain[i] = hidden[i] ? 0 : c.depth == 1 ? (levels[i] != 0) : levels[i];
  }
  const std::string kind = c.kind;
  if (kind == "pid") return BuildIcon(plain);
  if (kind == "psp") return BuildSprite(c.width, plain, hidden);
  Bytes file = c.depth == 1 ? BuildPgd1(c.width, c.height, plain)
                            : BuildPgd2(c.width, c.height, plain, c.masked ? &shown : nullptr);
  PutLittle(file, 16, static_cast<uint32_t>(file.size() - 20), 4);
  return file;
}

std::vector<std::string> KindArgs(const KindCase& c) {
  return {"--kind", c.kind, "--depth", std::to_string(c.depth)};
}

class EncodeTest : public CliFolderTest {};

class EveryKind : public CliFolderTest, public ::testing::WithParamInterface<KindCase> {};

// Random pictures through every PNG and BMP layout that can hold their
// colours; transparency as pure green, or as alpha 0 where the layout keeps
// alpha.
TEST_P(EveryKind, ArtworkOfEveryLayoutEncodesToItsLevels) {
  const KindCase& c = GetParam();
  const ArtworkLayout layouts[] = {
      kPngPalette1,         kPngPalette2,  kPngPalette4, kPngPalette8, kPngGreyAlpha, kPngRgb, kPngRgba,
      kPngRgba16Interlaced, kBmp1,         kBmp4,        kBmp8,        kBmp24,        kBmp32,  kBmp16,
      kBmp16Fields,         kBmp24TopDown, kBmp32Opaque, kBmp32Fields, kBmpCore8};
  int tried = 0;
  for (ArtworkLayout layout : layouts) {
    const Bytes levels = RandomLevelsFor(c, 5 + tried);
    const int colours = HasTransparency(c) ? 5 : c.depth == 1 ? 2 : 4;
    if (colours > LayoutColours(layout)) continue;
    const bool alphaOnly = layout == kPngGreyAlpha;
    const Rgba transparent = alphaOnly || layout == kPngRgba || layout == kPngRgba16Interlaced ||
                                     layout == kBmp32 || layout == kBmp32Fields
                                 ? kArtClear
                                 : kArtGreen;
    const std::string name = std::string("art") + LayoutExtension(layout);
    Put(name, MakeArtworkFile(ArtworkOfLevels(c.width, c.height, levels, transparent), layout));
    const std::string out = std::string("out") + c.extension;
    CliRun run = Run(Args({"encode", name, "-o", out, "--force"}, KindArgs(c)));
    ASSERT_EQ(run.status, 0) << LayoutName(layout) << ": " << run.err;
    // Green pixels are told in a note; alpha below half was transparent already.
    const size_t green = transparent == kArtGreen ? std::count(levels.begin(), levels.end(), 4) : 0;
    const std::string note = green == 0 ? ""
                                        : "dravello: " + name + ": note: " + std::to_string(green) +
                                              (green == 1 ? " pixel" : " pixels") +
                                              " of #00ff00 made transparent (not grey)\n";
    EXPECT_EQ(run.err, note + "1 picture written to " + out + "\n") << LayoutName(layout);
    EXPECT_EQ(ReadFileBytes(Path(out)), ExpectedFile(c, levels)) << LayoutName(layout);
    ++tried;
  }
  EXPECT_GE(tried, 7);
}

// convert then encode gives back the original file byte for byte but for
// bytes 14-15 of a PGD (leftovers there in real files; written 0), through
// PNG and BMP, with the levels inverted or not, with a transparent tRNS
// entry or the green one.
TEST_P(EveryKind, ConvertThenEncodeGivesTheOriginal) {
  const KindCase& c = GetParam();
  Bytes original = ExpectedFile(c, RandomLevelsFor(c, 9));
  Bytes expected = original;
  if (std::string(c.kind) == "pgd") {
    original[14] = 0x5A;
    original[15] = 0xA5;
  }
  const std::string file = std::string("pic") + c.extension;
  Put(file, original);
  const std::vector<std::vector<std::string>> ways = {
      {}, {"--format", "bmp"}, {"--no-invert"}, {"--png-transparency"}, {"--no-invert", "-f", "bmp"}};
  for (const std::vector<std::string>& way : ways) {
    std::vector<std::string> convert = {"convert", file, "-o", "edit", "--force", "-q"};
    if (*c.recognition != 0) convert.push_back(c.recognition);
    convert.insert(convert.end(), way.begin(), way.end());
    const bool bmp = std::find(way.begin(), way.end(), "bmp") != way.end();
    const std::string edited = bmp ? "edit.bmp" : "edit.png";
    convert[3] = edited;
    CliRun run = Run(convert);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string back = std::string("back") + c.extension;
    std::vector<std::string> encode = Args({"encode", edited, "-o", back, "--force", "-q"}, KindArgs(c));
    if (std::find(way.begin(), way.end(), "--no-invert") != way.end()) encode.push_back("--no-invert");
    if (std::string(c.kind) == "pgd" && c.depth == 2)
      encode.insert(encode.end(), {"--mask", c.masked ? "on" : "off"});
    run = Run(encode);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFileBytes(Path(back)), expected) << ::testing::PrintToString(way);
  }
}

INSTANTIATE_TEST_SUITE_P(Encode, EveryKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.label; });

ArtworkPixels Filled(int width, int height, Rgba colour) {
  return ArtworkPixels{width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, colour)};
}

// The colour rules on one row: the nearest level of each grey, colours and
// alpha below half transparent.
TEST_F(EncodeTest, ColourRules) {
  const Rgba row[16] = {
      {255, 255, 255, 255}, {213, 213, 213, 255}, {212, 212, 212, 255}, {170, 170, 170, 255},
      {128, 128, 128, 255}, {127, 127, 127, 255}, {85, 85, 85, 255},    {43, 43, 43, 255},
      {42, 42, 42, 255},    {0, 0, 0, 255},       {0, 255, 0, 255},     {200, 0, 0, 255},
      {170, 170, 171, 255}, {0, 0, 0, 127},       {0, 0, 0, 128},       {255, 255, 255, 0},
  };
  ArtworkPixels art = {16, 1, std::vector<Rgba>(row, row + 16)};
  Put("row.png", MakeArtworkFile(art, kPngRgba));
  CliRun run = Run({"encode", "row.png", "-o", "row.pgd", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.err,
      "dravello: row.png: warning: 3 pixels of 3 colours made transparent (not grey): 1 of #00ff00, 1 of "
      "#aaaaab, 1 of #c80000\n"
      "dravello: row.png: warning: 6 pixels are greys between the four levels (the first at (1, 0)), each "
      "taken to the nearest\n");
  const Bytes levels = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 4, 3, 4};
  Bytes shown(16), plain(16);
  for (int i = 0; i < 16; ++i) {
    shown[i] = levels[i] != 4;
    plain[i] = levels[i] == 4 ? 0 : levels[i];
  }
  Bytes expected = BuildPgd2(16, 1, plain, &shown);
  PutLittle(expected, 16, 6, 4);
  EXPECT_EQ(ReadFileBytes(Path("row.pgd")), expected);

  // --no-invert: black is level 0.
  run = Run({"encode", "row.png", "-o", "plain.pgd", "--no-invert"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (int i = 0; i < 16; ++i) plain[i] = levels[i] == 4 ? 0 : 3 - levels[i];
  expected = BuildPgd2(16, 1, plain, &shown);
  PutLittle(expected, 16, 6, 4);
  EXPECT_EQ(ReadFileBytes(Path("plain.pgd")), expected);

  // 1-bit: white and transparent are background, every other grey foreground.
  run = Run({"encode", "row.png", "-o", "mono.pgd", "--depth", "1", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Greys 43 to 212 (the nearest level 170 or 85) are the ones merged.
  EXPECT_NE(
      run.err.find("dravello: row.png: warning: 6 pixels of light and dark grey made black (a 1-bit PGD "
                   "has only white and black; --depth 2 keeps four levels)\n"),
      std::string::npos)
      << run.err;
  Bytes bits(16);
  for (int i = 0; i < 16; ++i) bits[i] = levels[i] != 0 && levels[i] != 4;
  expected = BuildPgd1(16, 1, bits);
  PutLittle(expected, 16, 2, 4);
  EXPECT_EQ(ReadFileBytes(Path("mono.pgd")), expected);
}

TEST_F(EncodeTest, PadWidensWithTransparentOrWhiteColumns) {
  ArtworkPixels art = Filled(12, 2, LevelColour(3));
  Put("grey.png", MakeArtworkFile(art, kPngRgb));
  art.pixels[1] = kArtGreen;
  Put("masked.png", MakeArtworkFile(art, kPngRgb));
  Put("sprite.png", MakeArtworkFile(Filled(4, 8, LevelColour(2)), kPngRgb));

  CliRun run = Run({"encode", "grey.png", "masked.png", "--pad"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "dravello: masked.png: note: 1 pixel of #00ff00 made transparent (not grey)\n"
            "2 pictures written next to their files\n");
  Bytes levels(32);
  for (size_t i = 0; i < levels.size(); ++i) levels[i] = i % 16 < 12 ? 3 : 0;  // black, then white columns
  Bytes expected = BuildPgd2(16, 2, levels);
  PutLittle(expected, 16, 8, 4);
  EXPECT_EQ(ReadFileBytes(Path("grey.pgd")), expected);

  Bytes shown(32, 1);
  for (int x = 12; x < 16; ++x) shown[x] = shown[16 + x] = 0;
  shown[1] = 0;
  for (size_t i = 0; i < levels.size(); ++i)
    if (shown[i] == 0) levels[i] = 0;
  expected = BuildPgd2(16, 2, levels, &shown);
  PutLittle(expected, 16, 12, 4);
  EXPECT_EQ(ReadFileBytes(Path("masked.pgd")), expected);

  ASSERT_EQ(Run({"encode", "sprite.png", "--kind", "psp", "--pad"}).status, 0);
  Bytes spriteLevels(64, 0), hidden(64, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      spriteLevels[y * 8 + x] = x < 4 ? 2 : 0;
      hidden[y * 8 + x] = x >= 4;
    }
  EXPECT_EQ(ReadFileBytes(Path("sprite.psp")), BuildSprite(8, spriteLevels, hidden));
}

// Several inputs go beside their files, or into the -o folder.
TEST_F(EncodeTest, OutputsBesideTheInputsOrIntoAFolder) {
  Put("a.png", MakeArtworkFile(Filled(8, 1, LevelColour(1)), kPngRgb));
  Put("b.bmp", MakeArtworkFile(Filled(8, 1, LevelColour(2)), kBmp24));
  ASSERT_EQ(Run({"encode", "a.png", "b.bmp"}).status, 0);
  EXPECT_TRUE(FileExists(Path("a.pgd")));
  EXPECT_TRUE(FileExists(Path("b.pgd")));
  CliRun run = Run({"encode", "a.png", "b.bmp", "-o", "made/pictures"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "2 pictures written to made/pictures/\n");
  EXPECT_EQ(FilesIn(Path("made/pictures")), (std::vector<std::string>{"a.pgd", "b.pgd"}));
  // A name with the kind's extension is the file for one picture.
  Put("tall.png", MakeArtworkFile(Filled(5, 8, LevelColour(1)), kPngRgb));
  ASSERT_EQ(Run({"encode", "tall.png", "--kind", "psp", "-o", "made/a.psp", "-q", "--pad"}).status, 0);
  EXPECT_EQ(ReadFileBytes(Path("made/a.psp")).size(), 24u);
  run = Run({"encode", "a.png", "b.bmp", "-o", "one.pgd"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "dravello: -o 'one.pgd' names one file, and several pictures are encoded: name a folder\n");
}

// Without --kind, a one-file -o tells the kind by its ending, in any letter
// case; against --kind it is refused before anything is read.
TEST_F(EncodeTest, KindFromTheOutputName) {
  Put("sprite.png", MakeArtworkFile(Filled(8, 8, LevelColour(2)), kPngRgb));
  Put("icon.png", MakeArtworkFile(Filled(32, 32, LevelColour(1)), kPngRgb));
  struct Case {
    std::vector<std::string> args;
    const char* output;
    Bytes file;  // empty: refused with `err`
    std::string err;
  };
  const Bytes sprite = BuildSprite(8, Bytes(64, 2), Bytes(64, 0));
  const Bytes icon = BuildIcon(Bytes(32 * 32, 1));
  Bytes pgd = BuildPgd2(8, 8, Bytes(64, 2));
  PutLittle(pgd, 16, static_cast<uint32_t>(pgd.size() - 20), 4);
  const Case cases[] = {
      {{"sprite.png", "-o", "out.psp"}, "out.psp", sprite, "1 picture written to out.psp\n"},
      {{"icon.png", "-o", "made/ICON.Pid"}, "made/ICON.Pid", icon, "1 picture written to made/ICON.Pid\n"},
      {{"sprite.png", "-o", "out.pgd"}, "out.pgd", pgd, "1 picture written to out.pgd\n"},
      {{"sprite.png", "--kind", "psp", "-o", "same.PSP"},
       "same.PSP",
       sprite,
       "1 picture written to same.PSP\n"},
      {{"sprite.png", "--kind", "pgd", "-o", "clash.psp"},
       "clash.psp",
       {},
       "dravello: -o 'clash.psp' names a PSP sprite (.psp), and --kind pgd makes a PGD picture\n"},
      {{"icon.png", "-o", "clash.pid", "--kind", "psp"},
       "clash.pid",
       {},
       "dravello: -o 'clash.pid' names a PID icon (.pid), and --kind psp makes a PSP sprite\n"},
      {{"sprite.png", "icon.png", "-o", "two.psp"},
       "two.psp",
       {},
       "dravello: -o 'two.psp' names one file, and several pictures are encoded: name a folder\n"},
  };
  for (const Case& c : cases) {
    CliRun run = Run(Args({"encode"}, c.args));
    EXPECT_EQ(run.status, c.file.empty() ? 2 : 0) << c.output;
    EXPECT_EQ(run.err, c.err) << c.output;
    if (c.file.empty()) {
      EXPECT_FALSE(FileExists(Path(c.output))) << c.output;
    } else {
      EXPECT_EQ(ReadFileBytes(Path(c.output)), c.file) << c.output;
    }
  }
  // A folder of such a name stays a folder.
  ASSERT_EQ(Run({"encode", "sprite.png", "-o", "folder.psp/"}).status, 0);
  EXPECT_EQ(FilesIn(Path("folder.psp")), std::vector<std::string>{"sprite.pgd"});
}

struct Refusal {
  const char* label;
  ArtworkPixels art;
  std::vector<std::string> options;
  std::string message;  // after "dravello: art.png: "
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.label; }

ArtworkPixels WithPixel(ArtworkPixels art, int x, int y, Rgba colour) {
  art.pixels[static_cast<size_t>(y) * art.width + x] = colour;
  return art;
}

std::vector<Refusal> Refusals() {
  const Rgba black = LevelColour(3);
  return {
      {"WidthNotMultipleOf8",
       Filled(12, 2, black),
       {},
       "the width 12 is not a multiple of 8 (--pad widens it)"},
      {"SpriteWidthNotMultipleOf8",
       Filled(12, 8, black),
       {"--kind", "psp"},
       "the width 12 is not a multiple of 8 (--pad widens it)"},
      {"IconNot32By32",
       Filled(32, 16, black),
       {"--kind", "pid"},
       "a PID icon is 32 x 32 pixels, this picture is 32 x 16"},
      {"IconNotPadded",
       Filled(30, 32, black),
       {"--kind", "pid", "--pad"},
       "a PID icon is 32 x 32 pixels, this picture is 30 x 32"},
      {"SpriteNot8High",
       Filled(8, 9, black),
       {"--kind", "psp"},
       "a PSP sprite is 8 pixels high, this picture is 9"},
      {"TransparentInIcon",
       WithPixel(Filled(32, 32, black), 5, 2, kArtGreen),
       {"--kind", "pid"},
       "pixel (5, 2) is transparent (a colour that is not grey, or alpha below half), and a PID icon has no "
       "transparency"},
      {"TransparentWithMaskOff",
       WithPixel(WithPixel(Filled(8, 3, black), 7, 1, kArtClear), 0, 2, kArtGreen),
       {"--mask", "off"},
       "pixel (7, 1) is transparent (a colour that is not grey, or alpha below half), and --mask off leaves "
       "no mask "
       "plane"},
      {"OffLevelGreyStrict",
       WithPixel(WithPixel(Filled(8, 2, black), 3, 1, {100, 100, 100, 255}), 4, 1, {101, 101, 101, 255}),
       {"--strict"},
       "2 pixels are greys between the four levels (the first at (3, 1)); without --strict each is taken to "
       "the "
       "nearest level"},
      {"WiderThan16Bits",
       Filled(32768, 1, black),
       {},
       "the picture is 32768 x 1 pixels, beyond the 32767 a side that the handheld's formats hold"},
      {"PaddedBeyond16Bits",
       Filled(32767, 1, black),
       {"--pad"},
       "the picture is 32768 x 1 pixels, beyond the 32767 a side that the handheld's formats hold"},
  };
}

class EncodeRefusal : public CliFolderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(EncodeRefusal, ClearMessageAndNoFile) {
  const Refusal& c = GetParam();
  Put("art.png", MakeArtworkFile(c.art, kPngRgba));
  CliRun run = Run(Args({"encode", "art.png", "-o", "out/"}, c.options));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: art.png: " + c.message + "\n");
  EXPECT_FALSE(FileExists(Path("out")));
}

INSTANTIATE_TEST_SUITE_P(Encode, EncodeRefusal, ::testing::ValuesIn(Refusals()),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.label; });

// Options that cannot go together are refused before any file is read.
TEST_F(EncodeTest, ChoicesThatDoNotFit) {
  Put("art.png", MakeArtworkFile(Filled(32, 8, LevelColour(0)), kPngRgb));
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--mask", "on", "--depth", "1"}, "--mask on needs --depth 2: a 1-bit PGD has no mask plane"},
      {{"--kind", "pid", "--depth", "1"}, "--depth 1 is for PGD pictures: a PID icon has 2 bits a pixel"},
      {{"--kind", "psp", "--mask", "off"},
       "--mask is for PGD pictures: a PSP sprite always has transparency"},
  };
  for (const auto& c : cases) {
    CliRun run = Run(Args({"encode", "art.png", "-o", "out"}, c.first));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dravello: " + c.second + "\n");
    EXPECT_FALSE(FileExists(Path("out")));
  }
  CliRun run = Run({"encode", "art.png", "--kind", "gif"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("unknown kind 'gif' (use pgd, pid or psp)"), std::string::npos) << run.err;
}

// What the colour rules did, told once the picture is written: the pixels
// made transparent because their colour is not grey (one colour, the
// artist's transparent colour, in a note; several in a warning), never the
// pixels whose alpha made them transparent; the greys a 1-bit picture
// merged into black. -q leaves out the note and the summary, not warnings.
struct Notice {
  const char* label;
  ArtworkPixels art;
  std::vector<std::string> options;
  std::string lines;  // before the summary, each after "dravello: art.png: "
};

void PrintTo(const Notice& c, std::ostream* os) { *os << c.label; }

// `art` with `count` pixels from pixel `first` on (in row order) of `colour`.
ArtworkPixels WithRun(ArtworkPixels art, size_t first, size_t count, Rgba colour) {
  for (size_t i = first; i < first + count; ++i) art.pixels[i] = colour;
  return art;
}

std::vector<Notice> Notices() {
  const Rgba black = LevelColour(3), red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
  const Rgba magenta = {255, 0, 255, 255};
  // 80 x 40 of light grey, 2,980 of its pixels in colours.
  const ArtworkPixels colourful = WithRun(
      WithRun(WithRun(Filled(80, 40, LevelColour(1)), 0, 2000, red), 2000, 900, blue), 2900, 80, kArtGreen);
  ArtworkPixels five = Filled(8, 2, black);
  const Rgba fiveColours[5] = {red, blue, kArtGreen, magenta, {1, 2, 3, 255}};
  for (int i = 0; i < 5; ++i) five.pixels[i] = fiveColours[i];
  return {
      {"OneColourIsANote",
       WithRun(Filled(80, 40, black), 0, 1200, kArtGreen),
       {},
       "note: 1,200 pixels of #00ff00 made transparent (not grey)\n"},
      {"AlphaBelowHalfIsNotCounted",
       WithRun(WithRun(WithRun(Filled(8, 2, black), 0, 3, kArtClear), 3, 2, {0, 255, 0, 127}), 5, 1, magenta),
       {},
       "note: 1 pixel of #ff00ff made transparent (not grey)\n"},
      {"OnlyAlphaTellsNothing", WithRun(Filled(8, 2, black), 0, 3, kArtClear), {}, ""},
      {"ASpriteTellsItToo",
       WithRun(Filled(8, 8, black), 8, 16, magenta),
       {"--kind", "psp"},
       "note: 16 pixels of #ff00ff made transparent (not grey)\n"},
      {"SeveralColoursAWarning",
       colourful,
       {},
       "warning: 2,980 pixels of 3 colours made transparent (not grey): 2,000 of #ff0000, 900 of #0000ff, 80 "
       "of #00ff00\n"},
      {"MoreColoursThanAreNamed",
       five,
       {},
       "warning: 5 pixels of more than 4 colours made transparent (not grey)\n"},
      {"OneBitMergesTheMiddleGreys",
       WithRun(WithRun(WithRun(Filled(8, 2, LevelColour(0)), 0, 3, LevelColour(1)), 3, 2, LevelColour(2)), 5,
               4, black),
       {"--depth", "1"},
       "warning: 5 pixels of light and dark grey made black (a 1-bit PGD has only white and black; --depth 2 "
       "keeps four levels)\n"},
      {"TwoBitsMergeNothing",
       WithRun(WithRun(Filled(8, 2, LevelColour(0)), 0, 3, LevelColour(1)), 3, 2, LevelColour(2)),
       {},
       ""},
      {"QuietLeavesOutTheNote", WithRun(Filled(8, 2, black), 0, 3, kArtGreen), {"-q"}, ""},
      {"QuietKeepsWarnings",
       WithRun(WithRun(Filled(8, 2, {170, 170, 170, 255}), 0, 3, kArtGreen), 3, 1, red),
       {"-q", "--depth", "1"},
       "warning: 4 pixels of 2 colours made transparent (not grey): 3 of #00ff00, 1 of #ff0000\n"
       "warning: 12 pixels of light and dark grey made black (a 1-bit PGD has only white and black; --depth "
       "2 "
       "keeps four levels)\n"},
  };
}

class EncodeNotice : public CliFolderTest, public ::testing::WithParamInterface<Notice> {};

TEST_P(EncodeNotice, ToldOnceThePictureIsWritten) {
  const Notice& c = GetParam();
  Put("art.png", MakeArtworkFile(c.art, kPngRgba));
  CliRun run = Run(Args({"encode", "art.png", "-o", "out/"}, c.options));
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected;
  for (size_t start = 0; start < c.lines.size();) {
    const size_t end = c.lines.find('\n', start) + 1;
    expected += "dravello: art.png: " + c.lines.substr(start, end - start);
    start = end;
  }
  const bool quiet = std::find(c.options.begin(), c.options.end(), "-q") != c.options.end();
  EXPECT_EQ(run.err, expected + (quiet ? "" : "1 picture written to out/\n"));
  EXPECT_EQ(FilesIn(Path("out")).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Encode, EncodeNotice, ::testing::ValuesIn(Notices()),
                         [](const ::testing::TestParamInfo<Notice>& info) { return info.param.label; });

TEST_F(EncodeTest, DamagedOrUnsupportedInput) {
  Bytes png = MakeArtworkFile(Filled(64, 64, LevelColour(1)), kPngRgb);
  png.resize(png.size() / 2);
  Put("cut.png", png);
  Bytes bmp = MakeArtworkFile(Filled(64, 64, LevelColour(1)), kBmp24);
  bmp.resize(40);
  Put("cut.bmp", bmp);
  Put("notes.txt", Bytes{'h', 'i', '\n'});
  Put("kamyu.pgd", ExpectedFile(kKinds[1], RandomLevelsFor(kKinds[1], 1)));
  CliRun run = Run({"encode", "cut.png", "cut.bmp", "notes.txt", "kamyu.pgd", "missing.png", "-o", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("dravello: cut.png: damaged PNG file ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("dravello: cut.bmp: damaged or unsupported BMP file ("), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("dravello: notes.txt: not a PNG or BMP file\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("dravello: kamyu.pgd: not a PNG or BMP file\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("dravello: missing.png: cannot be read: No such file or directory\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(FileExists(Path("out")));
}

// Headers that promise more pixels than their data can give are refused
// before any room is taken for the pixels; a picture that is real but too
// large for the memory there is fails alone, with a message. Run under an
// address-space limit far below what the promises would take, among good
// artwork that is still encoded.
TEST_F(EncodeTest, HostileSizesUnderAMemoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory alone is more than the limit";
#endif
  // 69 bytes: 32000 x 32000 RGBA (4 GB as RGBA), with 100 bytes of pixel data.
  const Bytes hostile = PngOfZeroRows(32000, 32000, 8, 6, false, 1, 100);
  ASSERT_EQ(hostile.size(), 69u);
  Put("hostile.png", hostile);
  Put("hostile-interlaced.png", PngOfZeroRows(32000, 32000, 8, 6, true, 1, 100));
  Put("hostile.bmp", BmpHeadOnly(20000, 20000, 100));
  // A download cut short: 1-bit 32767 x 32767 (1 GB of levels) whose rows
  // deflate to 130 KB, after a 70 KB text chunk, cut at 131 KB: the file is
  // large enough for the rows' inflation bound, and half of them are missing.
  Bytes cut =
      WithChunkAfterHeader(PngOfZeroRows(32767, 32767, 1, 0, false, 32767, 1 + 32767 / 8), "tEXt", 70000);
  cut.resize(131 * 1024);
  Put("cut.png", cut);
  // Image data that are no zlib stream, in a picture too large to take room
  // for before they are looked at, and in a small one that libpng reads: the
  // same words.
  Put("garbled.png", WithGarbledData(PngOfZeroRows(30000, 30000, 1, 0, false, 30000, 1 + 30000 / 8)));
  Put("garbled-small.png", WithGarbledData(PngOfZeroRows(64, 64, 1, 0, false, 64, 1 + 64 / 8)));
  // Every row there, zeros that deflate about 1030:1: a 30000 x 30000 1-bit
  // grey picture whose levels alone would take 900 MB.
  Put("huge.png", PngOfZeroRows(30000, 30000, 1, 0, false, 30000, 1 + 30000 / 8));
  Put("good.png", MakeArtworkFile(Filled(16, 2, LevelColour(1)), kPngRgb));
  const std::vector<std::string> files = {"hostile.png", "hostile-interlaced.png", "hostile.bmp", "cut.png",
                                          "garbled.png", "garbled-small.png",      "huge.png",    "good.png"};
  const std::string limited = "ulimit -v 262144 && exec \"$0\" \"$@\"";
  CliRun run =
      RunCommand(Args({"sh", "-c", limited, DRAVELLO_CLI, "encode"}, Args(files, {"-o", "out"})), folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "dravello: hostile.png: damaged PNG file (Not enough image data)\n"
            "dravello: hostile-interlaced.png: damaged PNG file (Not enough image data)\n"
            "dravello: hostile.bmp: damaged or unsupported BMP file (not enough image data)\n"
            "dravello: cut.png: damaged PNG file (Not enough image data)\n"
            "dravello: garbled.png: damaged PNG file (IDAT: unknown compression method)\n"
            "dravello: garbled-small.png: damaged PNG file (IDAT: unknown compression method)\n"
            "dravello: huge.png: too large: out of memory\n"
            "1 picture written to out/ (7 failed)\n");
  EXPECT_EQ(FilesIn(Path("out")), std::vector<std::string>{"good.pgd"});
}

// As convert does: an output already there is skipped, and counted.
TEST_F(EncodeTest, ExistingOutputKeptWithoutForce) {
  Put("a.png", MakeArtworkFile(Filled(8, 1, LevelColour(1)), kPngRgb));
  Put("a.pgd", Bytes{1, 2, 3});
  CliRun run = Run({"encode", "a.png"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "0 pictures written next to their files (1 skipped: already there; use --force)\n");
  EXPECT_EQ(ReadFileBytes(Path("a.pgd")), (Bytes{1, 2, 3}));
  EXPECT_EQ(Run({"encode", "a.png", "--force"}).status, 0);
  EXPECT_EQ(ReadFileBytes(Path("a.pgd")).size(), 22u);
}

}  // namespace
