// GetPicture and GetPreview of the real plug-in: the two blocks a host gets
// (their kind, size, header and palette), the pixels of small pictures with
// known answers, progress reporting, and the result codes.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include "tests/wine/expected_dib.h"
#include "tests/wine/guarded_memory.h"
#include "tests/wine/plugin_fixture.h"

namespace {

const DWORD kAllSupports = kLevelsInvert | kLevelsIcons | kLevelsSprites;
const int64_t kStoredColor = 0xAB123456;  // blue 0x56, green 0x34, red 0x12; the top byte is unused

uint32_t Little32(const Bytes& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

uint16_t Little16(const Bytes& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

struct Rgb {
  uint8_t red, green, blue;
};

// The whole BITMAPINFO block as the host must find it: header, palette with
// `entries` first and black after them, 4 zero bytes.
Bytes ExpectedBitmapInfo(int width, int height, std::initializer_list<Rgb> entries) {
  Bytes block(1068, 0);
  PutLittle(block, 0, 40, 4);
  PutLittle(block, 4, static_cast<uint32_t>(width), 4);
  PutLittle(block, 8, static_cast<uint32_t>(height), 4);
  PutLittle(block, 12, 1, 2);
  PutLittle(block, 14, 8, 2);
  PutLittle(block, 20, static_cast<uint32_t>(width * height), 4);
  PutLittle(block, 32, 256, 4);
  size_t at = 40;
  for (const Rgb& entry : entries) {
    block[at] = entry.blue;
    block[at + 1] = entry.green;
    block[at + 2] = entry.red;
    at += 4;
  }
  return block;
}

const Rgb kBlack = {0, 0, 0};
const Rgb kWhite = {255, 255, 255};
const Rgb kDark = {85, 85, 85};
const Rgb kLight = {170, 170, 170};
const Rgb kStored = {0x12, 0x34, 0x56};

class GetPictureTest : public PluginTest {};

TEST_F(GetPictureTest, BlocksAreMovableUnlockedAndSizedForThePicture) {
  ASSERT_TRUE(Load(kAllSupports));
  DibCopy copy;
  ASSERT_EQ(PictureFromFile(Write("p.pgd", BuildPgd2(40, 7, PatternLevels(40, 7))), &copy), 0);
  EXPECT_TRUE(copy.movable) << "the handles are the blocks' addresses: fixed blocks";
  EXPECT_EQ(copy.infoFlags, 0u) << "BITMAPINFO block locked or discarded";
  EXPECT_EQ(copy.bitsFlags, 0u) << "pixel block locked or discarded";
  EXPECT_EQ(copy.info.size(), 1068u);
  EXPECT_EQ(copy.pixels.size(), 40u * 7u);
}

TEST_F(GetPictureTest, HeaderAndWholePaletteBlockForEveryKind) {
  ASSERT_TRUE(Load(kAllSupports, kStoredColor));
  Bytes shown = PatternLevels(16, 2, 2);
  struct Case {
    const char* name;
    Bytes bytes;
    int width;
    int height;
    Bytes expected;
  } cases[] = {
      {"two.pgd", BuildPgd2(16, 2, PatternLevels(16, 2)), 16, 2,
       ExpectedBitmapInfo(16, 2, {kBlack, kDark, kLight, kWhite})},
      {"masked.pgd", BuildPgd2(16, 2, PatternLevels(16, 2), &shown), 16, 2,
       ExpectedBitmapInfo(16, 2, {kBlack, kDark, kLight, kWhite, kStored})},
      {"one.pgd", BuildPgd1(24, 3, PatternLevels(24, 3, 2)), 24, 3,
       ExpectedBitmapInfo(24, 3, {kBlack, kWhite})},
      {"sprite.psp", Bytes(48, 0), 16, 8,
       ExpectedBitmapInfo(16, 8, {kBlack, kDark, kLight, kWhite, kStored})},
      // An icon uses no transparent pixel; after a sprite entry 4 keeps its colour.
      {"icon.pid", Bytes(256, 0), 32, 32,
       ExpectedBitmapInfo(32, 32, {kBlack, kDark, kLight, kWhite, kStored})},
      // A PGD clears what the sprite and the icon left.
      {"two-again.pgd", BuildPgd2(16, 2, PatternLevels(16, 2)), 16, 2,
       ExpectedBitmapInfo(16, 2, {kBlack, kDark, kLight, kWhite})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibCopy copy;
    ASSERT_EQ(PictureFromFile(Write(c.name, c.bytes), &copy), 0);
    ASSERT_EQ(copy.info.size(), 1068u);
    EXPECT_EQ(Little32(copy.info, 0), 40u);
    EXPECT_EQ(static_cast<int32_t>(Little32(copy.info, 4)), c.width);
    EXPECT_EQ(static_cast<int32_t>(Little32(copy.info, 8)), c.height) << "rows bottom-up";
    EXPECT_EQ(Little16(copy.info, 12), 1);
    EXPECT_EQ(Little16(copy.info, 14), 8);
    EXPECT_EQ(Little32(copy.info, 16), 0u) << "BI_RGB";
    EXPECT_EQ(Little32(copy.info, 20), static_cast<uint32_t>(c.width * c.height));
    EXPECT_EQ(Little32(copy.info, 32), 256u);
    EXPECT_EQ(copy.info, c.expected);
  }
}

TEST_F(GetPictureTest, IconAfterAFreshLoadHasABlackEntryFour) {
  ASSERT_TRUE(Load(kAllSupports, kStoredColor));
  DibCopy copy;
  ASSERT_EQ(PictureFromFile(Write("icon.pid", Bytes(256, 0)), &copy), 0);
  EXPECT_EQ(copy.info, ExpectedBitmapInfo(32, 32, {kBlack, kDark, kLight, kWhite}));
}

TEST_F(GetPictureTest, DefaultTransparentColourIsPureGreen) {
  ASSERT_TRUE(LoadDefaults());
  Bytes shown(8, 0);
  DibCopy copy;
  ASSERT_EQ(PictureFromFile(Write("m.pgd", BuildPgd2(8, 1, Bytes(8, 0), &shown)), &copy), 0);
  EXPECT_EQ(copy.info, ExpectedBitmapInfo(8, 1, {kBlack, kDark, kLight, kWhite, {0, 255, 0}}));
  EXPECT_EQ(copy.pixels, Bytes(8, 4));
}

// Small pictures whose every pixel is known, with the inversion off and on.
TEST_F(GetPictureTest, PixelsOfSmallPictures) {
  Bytes sprite(24, 0);
  sprite[0] = 0x01;  // plane A: pixel 0 has the high bit
  sprite[2] = 0x80;  // transparency: pixel 7
  Bytes spriteOff(64, 0), spriteOn(64, 3);
  const uint8_t topOff[8] = {2, 0, 0, 0, 0, 0, 0, 4}, topOn[8] = {1, 3, 3, 3, 3, 3, 3, 4};
  memcpy(&spriteOff[56], topOff, 8);  // the top row is the block's last
  memcpy(&spriteOn[56], topOn, 8);
  PgdFields oneBit;
  oneBit.depth = 1;
  PgdFields masked;
  masked.maskFlag = 1;
  PgdFields maskTwo;  // a mask flag of 2 means no mask: the third byte is ignored
  maskTwo.maskFlag = 2;
  PgdFields oneBitMasked;
  oneBitMasked.depth = 1;
  oneBitMasked.maskFlag = 1;
  struct Case {
    const char* name;
    Bytes file;
    Bytes invertOff;
    Bytes invertOn;
  } cases[] = {
      {"icon.pid", Bytes(256, 0), Bytes(1024, 0), Bytes(1024, 3)},
      {"sprite.psp", sprite, spriteOff, spriteOn},
      {"one.pgd", BuildPgdBytes(oneBit, {0x80}), {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 1, 1, 1, 1}},
      {"one-masked.pgd",
       BuildPgdBytes(oneBitMasked, {0x80, 0x00}),
       {1, 0, 0, 0, 0, 0, 0, 0},
       {0, 1, 1, 1, 1, 1, 1, 1}},
      {"masked.pgd",
       BuildPgdBytes(masked, {0x1B, 0x1B, 0xF0}),
       {0, 1, 2, 3, 4, 4, 4, 4},
       {3, 2, 1, 0, 4, 4, 4, 4}},
      {"mask-two.pgd",
       BuildPgdBytes(maskTwo, {0x1B, 0x1B, 0xF0}),
       {0, 1, 2, 3, 0, 1, 2, 3},
       {3, 2, 1, 0, 3, 2, 1, 0}},
  };
  for (bool invert : {false, true}) {
    ASSERT_TRUE(Load(kLevelsIcons | kLevelsSprites | (invert ? kLevelsInvert : 0)));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (invert ? ", inverted" : ""));
      std::string path = Write(c.name, c.file);
      DibCopy copy;
      ASSERT_EQ(PictureFromFile(path, &copy), 0);
      EXPECT_EQ(copy.pixels, invert ? c.invertOn : c.invertOff);
    }
  }
}

TEST_F(GetPictureTest, MaskFlagOtherThanOneLeavesEntryFourBlack) {
  ASSERT_TRUE(Load(kAllSupports, kStoredColor));
  PgdFields oneBitMasked;
  oneBitMasked.depth = 1;
  oneBitMasked.maskFlag = 1;
  PgdFields maskTwo;
  maskTwo.maskFlag = 2;
  DibCopy copy;
  ASSERT_EQ(PictureFromFile(Write("a.pgd", BuildPgdBytes(oneBitMasked, {0x80, 0x00})), &copy), 0);
  EXPECT_EQ(copy.info, ExpectedBitmapInfo(8, 1, {kBlack, kWhite}));
  ASSERT_EQ(PictureFromFile(Write("b.pgd", BuildPgdBytes(maskTwo, {0x1B, 0x1B, 0xF0})), &copy), 0);
  EXPECT_EQ(copy.info, ExpectedBitmapInfo(8, 1, {kBlack, kDark, kLight, kWhite}));
}

TEST_F(GetPictureTest, ProgressReportsEveryRowOfPgdPicturesAndIcons) {
  ASSERT_TRUE(Load(kAllSupports));
  struct Case {
    const char* name;
    Bytes bytes;
    int rows;
  } cases[] = {
      {"icon.pid", Bytes(256, 0), 32},
      {"tall.pgd", BuildPgd1(8, 300, PatternLevels(8, 300, 2)), 300},
      {"one-row.pgd", BuildPgd2(64, 1, PatternLevels(64, 1)), 1},
      {"sprite.psp", Bytes(72, 0), 0},  // a sprite reports nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressLog log;
    DibCopy copy;
    ASSERT_EQ(PictureFromFile(Write(c.name, c.bytes), &copy, &log), 0);
    ASSERT_EQ(log.calls.size(), static_cast<size_t>(c.rows));
    for (int r = 0; r < c.rows; ++r) {
      EXPECT_EQ(log.calls[r].num, r);
      EXPECT_EQ(log.calls[r].denom, c.rows - 1);
      EXPECT_EQ(log.calls[r].userData, reinterpret_cast<intptr_t>(&log));
    }
  }
}

// A callback that asks to stop ends the conversion after that row with 1,
// from a file and from memory, and the blocks are gone.
TEST_F(GetPictureTest, ProgressThatAsksToStopGivesOne) {
  ASSERT_TRUE(Load(kAllSupports));
  Bytes picture = BuildPgd2(32, 20, PatternLevels(32, 20));
  std::string path = Write("stop.pgd", picture);
  for (size_t stopAt : {1u, 7u, 20u}) {
    SCOPED_TRACE(stopAt);
    ProgressLog fromFile;
    fromFile.stopAtCall = stopAt;
    DibCopy copy;
    EXPECT_EQ(PictureFromFile(path, &copy, &fromFile), 1);
    EXPECT_EQ(fromFile.calls.size(), stopAt);
    ProgressLog fromMemory;
    fromMemory.stopAtCall = stopAt;
    EXPECT_EQ(PictureFromMemory(picture, &copy, &fromMemory), 1);
    EXPECT_EQ(fromMemory.calls.size(), stopAt);
  }
  // A callback returning anything but 0 asks to stop, -1 included.
  HLOCAL info = nullptr, bits = nullptr;
  EXPECT_EQ(plugin.getPicture(
                path.c_str(), 0, 0, &info, &bits, [](int, int, intptr_t) __stdcall { return -1; }, 0),
            1);
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(bits, nullptr);
}

// Memory input: the data follow the 20-byte header; bytes the header declares
// beyond len are not read (a no-access page follows) and count as zero.
TEST_F(GetPictureTest, MemoryShorterThanDeclaredGivesZerosForTheMissingBytes) {
  ASSERT_TRUE(Load(kLevelsInvert));
  const int width = 64, height = 16;
  Bytes levels = PatternLevels(width, height, 4, 7);
  Bytes shown = PatternLevels(width, height, 2, 8);
  const size_t keptData = 100;  // six full rows of 16 bytes and part of the seventh
  struct Case {
    const char* what;
    Bytes whole;
    const Bytes* shown;
  } cases[] = {{"unmasked", BuildPgd2(width, height, levels), nullptr},
               {"masked", BuildPgd2(width, height, levels, &shown), &shown}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes cut(c.whole.begin(), c.whole.begin() + 20 + keptData);
    Bytes kept = levels;
    for (size_t i = keptData * 4; i < kept.size(); ++i) kept[i] = 0;
    // With the mask plane missing altogether every pixel reads as hidden.
    Bytes noneShown(levels.size(), 0);
    Bytes expected = ExpectedIndices(width, height, kept, true, 4, c.shown != nullptr ? &noneShown : nullptr);

    GuardedBytes guarded = PlaceBeforeGuardPage(cut);
    ASSERT_NE(guarded.base, nullptr);
    DibCopy copy;
    ASSERT_EQ(Picture(reinterpret_cast<const char*>(guarded.data), static_cast<intptr_t>(cut.size()), 1,
                      &copy, nullptr),
              0);
    EXPECT_EQ(FirstDifference(expected, copy.pixels, width, height), "");
    ReleaseGuardedBytes(&guarded);

    // A file cut short the same way, whose size field tells its true size.
    Bytes file = cut;
    PutLittle(file, 4, static_cast<uint32_t>(file.size()), 4);
    ASSERT_EQ(PictureFromFile(Write("short.pgd", file), &copy), 0);
    EXPECT_EQ(FirstDifference(expected, copy.pixels, width, height), "");
  }
}

TEST_F(GetPictureTest, MemoryInputIsLeftAsItWasAndConvertsTheSameTwice) {
  ASSERT_TRUE(Load(kLevelsInvert));
  Bytes shown = PatternLevels(48, 9, 2, 3);
  const Bytes picture = BuildPgd2(48, 9, PatternLevels(48, 9, 4, 4), &shown);
  Bytes input = picture;
  DibCopy first, second;
  ASSERT_EQ(PictureFromMemory(input, &first), 0);
  EXPECT_EQ(input, picture);
  ASSERT_EQ(PictureFromMemory(input, &second), 0);
  EXPECT_EQ(first.pixels, second.pixels);
  EXPECT_EQ(first.info, second.info);
}

TEST_F(GetPictureTest, FileInputReadsFromTheStartWhateverTheOffset) {
  ASSERT_TRUE(Load(kLevelsInvert));
  Bytes levels = PatternLevels(16, 3);
  std::string path = Write("offset.pgd", BuildPgd2(16, 3, levels));
  HLOCAL info = nullptr, bits = nullptr;
  ASSERT_EQ(plugin.getPicture(path.c_str(), 123, 0x10, &info, &bits, nullptr, 0), 0);
  DibCopy copy;
  ASSERT_TRUE(TakeBlocks(info, bits, &copy));
  EXPECT_EQ(copy.pixels, ExpectedIndices(16, 3, levels, true));
}

TEST_F(GetPictureTest, ResultTwoForWhatIsNoPicture) {
  ASSERT_TRUE(Load(kAllSupports));
  DibCopy copy;
  EXPECT_EQ(PictureFromFile(folder + "\\missing.pgd", &copy), 2);
  EXPECT_EQ(PictureFromFile(Write("text.pgd", Bytes(13, 'x')), &copy), 2);
  EXPECT_EQ(PictureFromFile(Write("empty.psp", Bytes()), &copy), 2);
  EXPECT_EQ(PictureFromMemory(Bytes(256, 0), &copy), 2);  // an icon needs its file
  EXPECT_EQ(PictureFromMemory(Bytes(19, 0), &copy), 2);
}

TEST_F(GetPictureTest, PreviewIsNotImplementedAndTouchesNothing) {
  ASSERT_TRUE(Load(kAllSupports));
  std::string path = Write("p.pgd", BuildPgd2(8, 1, PatternLevels(8, 1)));
  HLOCAL info = reinterpret_cast<HLOCAL>(0x1234), bits = reinterpret_cast<HLOCAL>(0x5678);
  ProgressLog log;
  EXPECT_EQ(
      plugin.getPreview(path.c_str(), 0, 0, &info, &bits, RecordProgress, reinterpret_cast<intptr_t>(&log)),
      -1);
  EXPECT_EQ(info, reinterpret_cast<HLOCAL>(0x1234));
  EXPECT_EQ(bits, reinterpret_cast<HLOCAL>(0x5678));
  EXPECT_TRUE(log.calls.empty());
}

// Result 6 (the file cannot be opened again for its data after it was
// recognised) needs the file to vanish between two opens inside one call;
// the native unit tests inject that failure.

}  // namespace
