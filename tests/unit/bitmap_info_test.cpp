// The BITMAPINFO block GetPicture hands over: the header fields and the
// completed palette for each kind of picture.
#include <string.h>

#include <string>

#include "formats/module_records.h"
#include "host/plugin_api.h"
#include "settings/plugin_settings.h"
#include "tests/unit/test_support.h"

namespace {

using BitmapInfoTest = PluginTest;

// These tests convert small temporary files with GetPictureFromFile and check the info block that
// comes back, byte offset by byte offset, first the 40-byte header and then the 256 four-byte
// palette entries. PluginSettings is global and steers both recognition and the transparent
// colour, so each test sets it before it converts. ExpectPalette compares a whole palette with
// five given entries and black for the rest. The later tests rely on palette state that outlives a
// call, so there the order of conversions matters.
TEST_F(BitmapInfoTest, HeaderDescribesABottomUpEightBitPicture) {
  struct Case {
    std::string name;
    Bytes file;
    bool sprites;
    uint32_t width;
    uint32_t height;
  };
  // A sprite file has no header and its width follows from its size: at 24 bytes for each 8 x 8
  // block, 48 bytes make two blocks, 16 x 8.
  const Case cases[] = {
      {"2-bit 24 x 3", BuildPgd2(24, 3, PatternLevels(24, 3)), false, 24, 3},
      {"1-bit 32760 x 2", BuildPgd1(32760, 2, PatternLevels(32760, 2, 2)), false, 32760, 2},
      {"sprite 16 x 8", Bytes(48, 0), true, 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSettings.spriteSupport = c.sprites;
    Delivered picture = GetPictureFromFile(WriteTempFile("picture", c.file));
    ASSERT_EQ(picture.result, kResultSuccess);
    EXPECT_EQ(InfoField32(picture, 0), 40u) << "biSize";
    EXPECT_EQ(InfoField32(picture, 4), c.width) << "biWidth";
    EXPECT_EQ(InfoField32(picture, 8), c.height) << "biHeight, positive";
    EXPECT_EQ(InfoField16(picture, 12), 1u) << "biPlanes";
    EXPECT_EQ(InfoField16(picture, 14), 8u) << "biBitCount";
    EXPECT_EQ(InfoField32(picture, 16), 0u) << "biCompression";
    // Widths are multiples of 8, so rows already end on the 4-byte boundary a bitmap needs and no
    // padding enters the product: 24 x 3 gives 72.
    EXPECT_EQ(InfoField32(picture, 20), c.width * c.height) << "biSizeImage";
    EXPECT_EQ(InfoField32(picture, 24), 0u) << "biXPelsPerMeter";
    EXPECT_EQ(InfoField32(picture, 28), 0u) << "biYPelsPerMeter";
    EXPECT_EQ(InfoField32(picture, 32), 256u) << "biClrUsed";
    EXPECT_EQ(InfoField32(picture, 36), 0u) << "biClrImportant";
    // The palette ends at 40 + 256 x 4 = 1064.
    EXPECT_EQ(InfoField32(picture, 1064), 0u) << "the 4 bytes after the palette";
    picture.Free();
  }
}

struct Rgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

const Rgb kBlack = {0, 0, 0};
const Rgb kDark = {85, 85, 85};
const Rgb kLight = {170, 170, 170};
const Rgb kWhite = {255, 255, 255};
// The top byte 0xAB must not reach the palette.
const Rgb kChosen = {0x12, 0x34, 0x56};  // from transparentColor 0xAB123456

// Entries are stored blue, green, red, reserved, so entry 4 takes bytes 16 to 19 after the header.
void ExpectPalette(const Delivered& picture, const Rgb (&first)[5]) {
  const uint8_t* palette = picture.InfoBytes() + kBitmapInfoHeaderSize;
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    SCOPED_TRACE(testing::Message() << "entry " << entry);
    const Rgb want = entry < 5 ? first[entry] : kBlack;
    EXPECT_EQ(palette[4 * entry + 0], want.blue);
    EXPECT_EQ(palette[4 * entry + 1], want.green);
    EXPECT_EQ(palette[4 * entry + 2], want.red);
    EXPECT_EQ(palette[4 * entry + 3], 0) << "reserved";
  }
}

TEST_F(BitmapInfoTest, PaletteForEachKind) {
  struct Case {
    std::string name;
    Bytes file;
    Rgb first[5];
  };
  PgdFields oneBitMasked;
  oneBitMasked.depth = 1;
  oneBitMasked.maskFlag = 1;
  PgdFields maskFlagTwo;
  maskFlagTwo.maskFlag = 2;
  const Bytes shown(16, 1);
  const Case cases[] = {
      {"2-bit", BuildPgd2(8, 2, PatternLevels(8, 2)), {kBlack, kDark, kLight, kWhite, kBlack}},
      {"masked 2-bit",
       BuildPgd2(8, 2, PatternLevels(8, 2), &shown),
       {kBlack, kDark, kLight, kWhite, kChosen}},
      {"2-bit with mask flag 2",
       BuildPgdBytes(maskFlagTwo, Bytes(2, 0)),
       {kBlack, kDark, kLight, kWhite, kBlack}},
      {"1-bit", BuildPgd1(8, 2, PatternLevels(8, 2, 2)), {kBlack, kWhite, kBlack, kBlack, kBlack}},
      {"1-bit with mask flag 1",
       BuildPgdBytes(oneBitMasked, Bytes(1, 0)),
       {kBlack, kWhite, kBlack, kBlack, kBlack}},
      {"sprite", Bytes(24, 0), {kBlack, kDark, kLight, kWhite, kChosen}},
  };
  // Sprites stay on for the PGD cases too. The plain 8 x 2 file is 20 + 4 = 24 bytes, also the
  // size of one sprite block; its black entry 4 shows that the header wins.
  PluginSettings.spriteSupport = true;
  PluginSettings.transparentColor = 0xAB123456u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Delivered picture = GetPictureFromFile(WriteTempFile("picture", c.file));
    ASSERT_EQ(picture.result, kResultSuccess);
    ExpectPalette(picture, c.first);
    picture.Free();
  }
}

// An icon does not set entry 4 itself, so its palette shows what the conversion before it left
// there.
TEST_F(BitmapInfoTest, IconKeepsTheTransparentEntryAnEarlierPictureLeft) {
  PluginSettings.iconSupport = true;
  PluginSettings.transparentColor = 0x00123456u;
  const std::string icon = WriteTempFile("icon", Bytes(256, 0));
  const Bytes shown(8, 0);
  struct Case {
    std::string before;
    Bytes file;
    Rgb entry4;
  };
  // The order counts: the unmasked picture comes second and has to turn the chosen colour left by
  // the first case back to black.
  const Case cases[] = {
      {"after a masked picture", BuildPgd2(8, 1, PatternLevels(8, 1), &shown), kChosen},
      {"after an unmasked picture", BuildPgd2(8, 1, PatternLevels(8, 1)), kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Delivered earlier = GetPictureFromFile(WriteTempFile("earlier", c.file));
    ASSERT_EQ(earlier.result, kResultSuccess);
    // Freeing the delivered blocks does not reset the shared palette entry.
    earlier.Free();
    Delivered picture = GetPictureFromFile(icon);
    ASSERT_EQ(picture.result, kResultSuccess);
    ExpectPalette(picture, {kBlack, kDark, kLight, kWhite, c.entry4});
    picture.Free();
  }
}

// DisplayPalette is global and keeps its completed greys after the picture is freed.
TEST_F(BitmapInfoTest, TheDisplayPaletteIsLeftCompleted) {
  Delivered picture = GetPictureFromFile(WriteTempFile("picture", BuildPgd2(8, 1, PatternLevels(8, 1))));
  ASSERT_EQ(picture.result, kResultSuccess);
  picture.Free();
  // Levels 1 to 3 are multiples of 85, a third of 255.
  const uint8_t greys[] = {85, 170, 255};
  for (int entry = 1; entry <= 3; ++entry) {
    EXPECT_EQ(DisplayPalette[entry].green, greys[entry - 1]);
    EXPECT_EQ(DisplayPalette[entry].red, greys[entry - 1]);
  }
}

}  // namespace
