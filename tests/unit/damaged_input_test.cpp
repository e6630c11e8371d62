// Inputs that hold less than their header declares, and the limits of the
// sizes: missing bytes count as zero and nothing is read past what is there.
#include <string.h>

#include <string>
#include <vector>

#include "formats/convert_picture.h"
#include "formats/module_records.h"
#include "host/plugin_api.h"
#include "platform/platform_testing.h"
#include "settings/plugin_settings.h"
#include "tests/unit/reference_pictures.h"
#include "tests/unit/test_support.h"

namespace {

using DamagedInputTest = PluginTest;

struct CutCase {
  TestPicture picture;
  uint64_t kept;  // data bytes after the header that are there
};

// Cuts in the pixel data, at the end of it, and in the mask plane.
std::vector<CutCase> CutCases() {
  const TestPicture masked = PatternPicture("masked 16 x 4", Pgd, 2, true, 16, 4, 21);  // 16 + 8 bytes
  const TestPicture plain = PatternPicture("2-bit 16 x 4", Pgd, 2, false, 16, 4, 22);   // 16 bytes
  const TestPicture oneBit = PatternPicture("1-bit 16 x 4", Pgd, 1, false, 16, 4, 23);  // 8 bytes
  const TestPicture wide = PatternPicture("masked 32760 x 2", Pgd, 2, true, 32760, 2, 24);
  return {
      {masked, 0},  {masked, 5}, {masked, 16}, {masked, 17}, {masked, 20},
      {masked, 23}, {plain, 0},  {plain, 7},   {plain, 15},  {oneBit, 1},
      {oneBit, 3},  {oneBit, 7}, {wide, 5000}, {wide, 8190}, {wide, 16380 + 4095 + 7},
  };
}

std::string Describe(const CutCase& c) {
  return c.picture.name + ", " + std::to_string(c.kept) + " of " +
         std::to_string(PictureDataBytes(c.picture)) + " data bytes";
}

TEST_F(DamagedInputTest, FileWhoseDataEndEarlyShowsZerosForTheMissingBytes) {
  for (const CutCase& c : CutCases()) {
    SCOPED_TRACE(Describe(c));
    Bytes file = PictureFileBytes(c.picture);
    file.resize(20 + c.kept);
    // The size field agrees with the cut file, so that it is recognised.
    PutLittle(file, 4, static_cast<uint32_t>(file.size()), 4);
    const std::string path = WriteTempFile("cut", file);
    for (bool invert : {true, false}) {
      PluginSettings.invertLevels = invert;
      Delivered picture = GetPictureFromFile(path);
      ASSERT_EQ(picture.result, kResultSuccess);
      const Bytes expected = ExpectedIndices(c.picture, invert, c.kept);
      EXPECT_TRUE(SamePixels(expected, picture.PixelBytes(expected.size()), c.picture.width))
          << (invert ? "inverted" : "plain");
      picture.Free();
    }
  }
}

TEST_F(DamagedInputTest, MemoryShorterThanTheDataShowsZerosBeyondIt) {
  for (const CutCase& c : CutCases()) {
    SCOPED_TRACE(Describe(c));
    const Bytes file = PictureFileBytes(c.picture);
    // Exactly `len` bytes on the heap: a read past them is caught.
    const size_t len = static_cast<size_t>(20 + c.kept);
    auto copy = ExactCopy(file, len);
    for (bool invert : {true, false}) {
      PluginSettings.invertLevels = invert;
      Delivered picture = GetPictureFromMemory(copy.get(), static_cast<intptr_t>(len));
      ASSERT_EQ(picture.result, kResultSuccess);
      const Bytes expected = ExpectedIndices(c.picture, invert, c.kept);
      EXPECT_TRUE(SamePixels(expected, picture.PixelBytes(expected.size()), c.picture.width))
          << (invert ? "inverted" : "plain");
      picture.Free();
    }
  }
}

// The file buffer holds what the header declares, and no more than the file
// has: a short file claiming a large picture does not get a large buffer.
TEST_F(DamagedInputTest, FileBufferIsTheSmallerOfDeclaredAndPresent) {
  PluginSettings.spriteSupport = true;
  PgdFields largest;
  largest.maskFlag = 1;
  largest.width = 32760;
  largest.height = 32767;
  largest.fileSize = 20 + 100;
  PgdFields oneBit;
  oneBit.depth = 1;
  oneBit.width = 16;
  oneBit.height = 2;
  struct Case {
    std::string name;
    Bytes file;
    uint64_t buffer;
  };
  const Case cases[] = {
      {"complete masked picture", PictureFileBytes(PatternPicture("m", Pgd, 2, true, 16, 4)), 24},
      {"1-bit picture with 6 bytes after its data", BuildPgdBytes(oneBit, Bytes(10, 0x0F)), 4},
      {"1-bit picture missing 3 of its 4 bytes", BuildPgdBytes(oneBit, Bytes(1, 0x0F)), 1},
      {"header alone", BuildPgdBytes(oneBit, Bytes()), 0},
      {"largest masked picture in 120 bytes", BuildPgdBytes(largest, Bytes(100, 0x33)), 100},
      {"sprite: the whole file", Bytes(72, 0x42), 72},
      {"icon: the whole file", PictureFileBytes(PatternPicture("i", Icon, 2, false, 32, 32)), 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSettings.iconSupport = c.file.size() == 256;
    Delivered picture = GetPictureFromFile(WriteTempFile("picture", c.file));
    ASSERT_EQ(picture.result, kResultSuccess);
    EXPECT_EQ(PlatformLastBufferSize(), c.buffer);
    picture.Free();
  }
}

TEST_F(DamagedInputTest, MemoryShorterThanAHeaderIsNotRecognised) {
  const Bytes file = BuildPgd2(8, 1, PatternLevels(8, 1));
  for (intptr_t len : {intptr_t(-1), intptr_t(0), intptr_t(1), intptr_t(19)}) {
    SCOPED_TRACE(testing::Message() << "len " << len);
    auto copy = ExactCopy(file, len > 0 ? static_cast<size_t>(len) : 0);
    const char* buf = reinterpret_cast<const char*>(copy.get());
    ImageInfoBlock info;
    EXPECT_EQ(GetPictureInfo(buf, len, kMemoryInput, &info), kResultNotRecognised);
    BlockHandle infoBlock = nullptr;
    BlockHandle bits = nullptr;
    EXPECT_EQ(GetPicture(buf, len, kMemoryInput, &infoBlock, &bits, nullptr, 0), kResultNotRecognised);
  }
  // Twenty bytes are a header whose data are all missing.
  auto copy = ExactCopy(file, 20);
  Delivered picture = GetPictureFromMemory(copy.get(), 20);
  ASSERT_EQ(picture.result, kResultSuccess);
  EXPECT_EQ(picture.PixelBytes(8), Bytes(8, 3));
  picture.Free();
}

TEST_F(DamagedInputTest, MemoryLongerThanTheDataShowsOnlyTheData) {
  PgdFields fields;
  fields.depth = 1;
  Bytes file = BuildPgdBytes(fields, {0x0F, 0xFF, 0xFF, 0xFF});
  PluginSettings.invertLevels = false;
  Delivered picture = GetPictureFromMemory(file.data(), static_cast<intptr_t>(file.size()));
  ASSERT_EQ(picture.result, kResultSuccess);
  EXPECT_EQ(picture.PixelBytes(8), Bytes({0, 0, 0, 0, 1, 1, 1, 1}));
  picture.Free();
}

// ConvertPicture itself, for every kind, with a source cut anywhere: the
// missing bytes count as zero and every output byte is written.
TEST_F(DamagedInputTest, ConversionOfAShortSourceForEveryKind) {
  const TestPicture pictures[] = {
      PatternPicture("masked", Pgd, 2, true, 24, 3, 31),
      PatternPicture("1-bit", Pgd, 1, false, 24, 3, 32),
      PatternPicture("icon", Icon, 2, false, 32, 32, 33),
      PatternPicture("sprite", Sprite, 2, false, 24, 8, 34),
  };
  const PictureSettings settings = {0x00FF00, true, true};
  for (const TestPicture& picture : pictures) {
    const Bytes file = PictureFileBytes(picture);
    const Bytes data(file.begin() + static_cast<long>(PictureDataOffset(picture)), file.end());
    const PictureDescription described =
        DescribePicture(file.data(), file.size(), file.size(), kSizeOfWholeInput, settings);
    ASSERT_EQ(described.dataSize, data.size()) << picture.name;
    for (uint64_t kept = 0; kept <= data.size(); kept += (kept < 30 ? 1 : 7)) {
      SCOPED_TRACE(testing::Message() << picture.name << ", " << kept << " bytes");
      auto copy = ExactCopy(data, static_cast<size_t>(kept));
      for (bool invert : {true, false}) {
        Bytes pixels(PixelBlockSize(described), 0xEE);
        ASSERT_EQ(ConvertPicture(described, kept == 0 ? nullptr : copy.get(), kept, invert, pixels.data(),
                                 nullptr, 0),
                  kResultSuccess);
        ASSERT_TRUE(SamePixels(ExpectedIndices(picture, invert, kept), pixels, picture.width));
      }
    }
  }
}

TEST_F(DamagedInputTest, SpriteWidthsUpToTheLargestSixteenBitWidth) {
  PluginSettings.spriteSupport = true;
  struct Case {
    int blocks;
    bool recognised;
  };
  const Case cases[] = {{4095, true}, {4096, false}, {4100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blocks << " blocks");
    const std::string path = WriteTempFile("sprite", Bytes(static_cast<size_t>(c.blocks) * 24, 0));
    EXPECT_EQ(IsSupported(path.c_str(), 0), c.recognised ? 1 : 0);
    ImageInfoBlock info;
    const int infoResult = GetPictureInfo(path.c_str(), 0, kFileInput, &info);
    Delivered picture = GetPictureFromFile(path);
    if (c.recognised) {
      ASSERT_EQ(infoResult, kResultSuccess);
      EXPECT_EQ(info.width, c.blocks * 8);
      ASSERT_EQ(picture.result, kResultSuccess);
      EXPECT_EQ(InfoField32(picture, 4), static_cast<uint32_t>(c.blocks * 8));
      picture.Free();
    } else {
      EXPECT_EQ(infoResult, kResultNotRecognised);
      EXPECT_EQ(picture.result, kResultNotRecognised);
    }
  }
}

TEST_F(DamagedInputTest, EmptyFileIsASpriteNoPictureCanBeMadeOf) {
  PluginSettings.spriteSupport = true;
  const std::string path = WriteTempFile("empty", Bytes());
  EXPECT_EQ(IsSupported(path.c_str(), 0), 1);
  const int before = PlatformLiveAllocations();
  BlockHandle sentinel = reinterpret_cast<BlockHandle>(0x4321);
  BlockHandle info = sentinel;
  BlockHandle bits = sentinel;
  EXPECT_EQ(GetPicture(path.c_str(), 0, kFileInput, &info, &bits, RecordProgress, 0), kResultNotRecognised);
  EXPECT_EQ(info, sentinel);
  EXPECT_EQ(bits, sentinel);
  EXPECT_EQ(PlatformLiveAllocations(), before);
}

// The largest picture a header can declare, given in memory with only its
// first rows: a pixel block of 1,073,446,920 bytes, a mask plane that starts
// 268,361,730 bytes into the data, and a data size (width x height x 3 / 8)
// whose product passes what 32 bits hold before it is divided.
TEST_F(DamagedInputTest, LargestDeclaredPictureWithFewBytesConverts) {
  const int width = 32760;
  const int height = 32767;
  const uint64_t rowBytes = width / 4;
  const TestPicture top = PatternPicture("top rows", Pgd, 2, true, width, 3, 41);
  // The first three rows' pixels; the mask plane, far behind, is missing.
  const Bytes topFile = PictureFileBytes(top);
  PgdFields fields;
  fields.maskFlag = 1;
  fields.width = static_cast<int16_t>(width);
  fields.height = static_cast<int16_t>(height);
  Bytes file = BuildPgdBytes(fields, Bytes(topFile.begin() + 20, topFile.begin() + 20 + 3 * rowBytes));
  auto copy = ExactCopy(file, file.size());
  PluginSettings.invertLevels = false;
  Delivered picture = GetPictureFromMemory(copy.get(), static_cast<intptr_t>(file.size()));
  ASSERT_EQ(picture.result, kResultSuccess);
  EXPECT_EQ(InfoField32(picture, 4), static_cast<uint32_t>(width));
  EXPECT_EQ(InfoField32(picture, 8), static_cast<uint32_t>(height));
  EXPECT_EQ(InfoField32(picture, 20), 1073446920u);
  // Without its mask every pixel is transparent.
  const Bytes transparentRow(width, 4);
  const uint8_t* pixels = picture.Pixels();
  size_t differingRows = 0;
  for (int row = 0; row < height; ++row) {
    const uint8_t* out = pixels + static_cast<uint64_t>(height - 1 - row) * width;
    if (memcmp(out, transparentRow.data(), width) != 0 && differingRows++ < 3) {
      ADD_FAILURE() << "row " << row << " is not transparent";
    }
  }
  EXPECT_EQ(differingRows, 0u);
  picture.Free();

  // With the mask switched off (flag 2) the same bytes show their levels in
  // the top rows and zeros below.
  file[9] = 2;
  auto unmasked = ExactCopy(file, file.size());
  picture = GetPictureFromMemory(unmasked.get(), static_cast<intptr_t>(file.size()));
  ASSERT_EQ(picture.result, kResultSuccess);
  TestPicture topPlain = top;
  topPlain.masked = false;
  topPlain.hidden.clear();
  const Bytes expectedTop = ExpectedIndices(topPlain, false);  // bottom row first
  const uint64_t topStart = static_cast<uint64_t>(height - 3) * width;
  EXPECT_TRUE(SamePixels(expectedTop,
                         Bytes(picture.Pixels() + topStart, picture.Pixels() + topStart + 3 * width), width));
  const Bytes zeroRow(width, 0);
  for (int row : {3, 4, 16384, height - 1}) {
    const uint8_t* out = picture.Pixels() + static_cast<uint64_t>(height - 1 - row) * width;
    EXPECT_EQ(memcmp(out, zeroRow.data(), width), 0) << "row " << row;
  }
  picture.Free();
}

}  // namespace
