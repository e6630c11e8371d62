// GetPicture: the pixels of small pictures given byte by byte, progress
// reports and stopping, and how the input is chosen and left alone.
#include <string.h>

#include <string>
#include <vector>

#include "host/plugin_api.h"
#include "platform/platform_testing.h"
#include "settings/plugin_settings.h"
#include "tests/unit/reference_pictures.h"
#include "tests/unit/test_support.h"

namespace {

using GetPictureTest = PluginTest;

// Checks GetPicture from end to end: hand-computed pixels for tiny inputs, the sequence of
// progress calls, stopping, and refusal of input that is not recognised. Inputs are built as
// bytes, with Header making a PGD file from four fields and a body, and reach the plugin through a
// temporary file or straight from memory. RecordProgress appends to the shared progressCalls, and
// stopAtCall makes it ask for a stop, so loops that count calls reset this state first. Failure
// cases also compare the count of live allocations before and after.
Bytes Header(uint8_t depth, uint8_t maskFlag, int16_t width, int16_t height, const Bytes& body) {
  PgdFields fields;
  fields.depth = depth;
  fields.maskFlag = maskFlag;
  fields.width = width;
  fields.height = height;
  return BuildPgdBytes(fields, body);
}

// Pictures given by their bytes, with the whole pixel block expected for
// each setting of the inversion (bottom row first).
struct ByteCase {
  std::string name;
  Bytes file;
  // Either switch also marks the file as headerless, which makes the test skip the memory route.
  bool icons;
  bool sprites;
  int width;
  // Values 0 to 3 are levels and 4 is the transparent index. Inversion gives 3 - level for 2-bit
  // kinds and 1 - level for 1-bit ones, and leaves 4 alone.
  Bytes plain;     // invertLevels off
  Bytes inverted;  // invertLevels on
};

// The pixel block is stored bottom-up, so the row written first here is the lowest one on screen.
Bytes Rows(std::initializer_list<Bytes> rowsFromBottom) {
  Bytes out;
  for (const Bytes& row : rowsFromBottom) out.insert(out.end(), row.begin(), row.end());
  return out;
}

Bytes Repeat(uint8_t value, size_t count) { return Bytes(count, value); }

std::vector<ByteCase> ByteCases() {
  // A block is eight rows from the top, three bytes each: plane A, plane B, transparency. Bit 0 is
  // the leftmost pixel, and plane A weighs 2, plane B 1.
  Bytes sprite(24, 0);
  sprite[0] = 0x01;  // plane A: pixel 0 has the high bit
  sprite[2] = 0x80;  // transparency: pixel 7
  Bytes twoSprites(48, 0);
  // Row 7 starts at 7 x 3 = 21 within its block. Pixels 4-7 get level 2 here and pixels 0-3 level
  // 1 from the next line, which lands in bytes 8 to 15 of the output.
  twoSprites[24 + 21] = 0xF0;  // second block, bottom row, plane A: pixels 4-7
  twoSprites[24 + 22] = 0x0F;  // plane B: pixels 0-3
  // PGD data run from the top bits down, unlike sprites: 0x1B is 00 01 10 11, levels 0, 1, 2, 3. A
  // set mask bit shows its pixel and a clear one makes it 4. In the masked 8 x 2 case the top row
  // 0xE4, 0x1B holds 3 2 1 0 0 1 2 3, and mask 0x5A, 0101 1010, turns it into 4 2 4 0 0 4 2 4.
  return {
      {"icon of zeros", Repeat(0, 256), true, false, 32, Repeat(0, 1024), Repeat(3, 1024)},
      {"sprite, top row is bytes 56 to 63", sprite, false, true, 8,
       Rows({Repeat(0, 56), {2, 0, 0, 0, 0, 0, 0, 4}}), Rows({Repeat(3, 56), {1, 3, 3, 3, 3, 3, 3, 4}})},
      {"sprite, second block's bottom row", twoSprites, false, true, 16,
       Rows({{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, Repeat(0, 112)}),
       Rows({{3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}, Repeat(3, 112)})},
      {"1-bit 8 x 1",
       Header(1, 0, 8, 1, {0x80}),
       false,
       false,
       8,
       {1, 0, 0, 0, 0, 0, 0, 0},
       {0, 1, 1, 1, 1, 1, 1, 1}},
      {"1-bit 8 x 2, top row last",
       Header(1, 0, 8, 2, {0x01, 0xC3}),
       false,
       false,
       8,
       {1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1},
       {0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0}},
      {"masked 2-bit 8 x 1",
       Header(2, 1, 8, 1, {0x1B, 0x1B, 0xF0}),
       false,
       false,
       8,
       {0, 1, 2, 3, 4, 4, 4, 4},
       {3, 2, 1, 0, 4, 4, 4, 4}},
      // Mask byte m covers pixel bytes 2m and 2m + 1 of the whole data: here
      // the first mask byte belongs to the top row, the second to the next.
      {"masked 2-bit 8 x 2",
       Header(2, 1, 8, 2, {0xE4, 0x1B, 0x00, 0xFF, 0x5A, 0x0F}),
       false,
       false,
       8,
       {4, 4, 4, 4, 3, 3, 3, 3, 4, 2, 4, 0, 0, 4, 2, 4},
       {4, 4, 4, 4, 0, 0, 0, 0, 4, 1, 4, 3, 3, 4, 1, 4}},
      {"2-bit with mask flag 2 has no mask",
       Header(2, 2, 8, 1, {0x1B, 0x1B, 0x00}),
       false,
       false,
       8,
       {0, 1, 2, 3, 0, 1, 2, 3},
       {3, 2, 1, 0, 3, 2, 1, 0}},
      {"1-bit with mask flag 1 has no mask",
       Header(1, 1, 8, 1, {0x0F}),
       false,
       false,
       8,
       {0, 0, 0, 0, 1, 1, 1, 1},
       {1, 1, 1, 1, 0, 0, 0, 0}},
      {"bytes after the data are not shown",
       Header(1, 0, 8, 1, {0xF0, 0xFF, 0xFF}),
       false,
       false,
       8,
       {1, 1, 1, 1, 0, 0, 0, 0},
       {0, 0, 0, 0, 1, 1, 1, 1}},
  };
}

TEST_F(GetPictureTest, SmallPicturesFromTheirBytes) {
  for (const ByteCase& c : ByteCases()) {
    SCOPED_TRACE(c.name);
    PluginSettings.iconSupport = c.icons;
    PluginSettings.spriteSupport = c.sprites;
    const std::string path = WriteTempFile("picture", c.file);
    // Icons and sprites are recognised by file size only, so from memory they would be refused.
    const bool headerless = c.icons || c.sprites;
    for (bool invert : {false, true}) {
      SCOPED_TRACE(invert ? "inverted" : "plain");
      PluginSettings.invertLevels = invert;
      const Bytes& expected = invert ? c.inverted : c.plain;
      Delivered fromFile = GetPictureFromFile(path);
      ASSERT_EQ(fromFile.result, kResultSuccess);
      EXPECT_TRUE(SamePixels(expected, fromFile.PixelBytes(expected.size()), c.width));
      fromFile.Free();
      if (headerless) continue;
      // The heap copy has exactly the input's length, so a memory checker can catch a read past
      // its end.
      auto copy = ExactCopy(c.file, c.file.size());
      Delivered fromMemory = GetPictureFromMemory(copy.get(), static_cast<intptr_t>(c.file.size()));
      ASSERT_EQ(fromMemory.result, kResultSuccess);
      EXPECT_TRUE(SamePixels(expected, fromMemory.PixelBytes(expected.size()), c.width));
      fromMemory.Free();
    }
  }
}

// Calls count from 0 to rows - 1 against a denominator of rows - 1: five rows report 0 of 4 up to
// 4 of 4. A single row reports 0 of 0, so a callback that divides must allow for zero.
TEST_F(GetPictureTest, ReportsEveryRowOfPgdPicturesAndIcons) {
  PluginSettings.iconSupport = true;
  struct Case {
    std::string name;
    Bytes file;
    int rows;
    // Handed back unchanged; -1 and INTPTR_MAX would expose a narrowing on the way.
    intptr_t userData;
  };
  const Case cases[] = {
      {"icon", Bytes(256, 0), 32, 0x12345},
      {"one row", BuildPgd1(8, 1, PatternLevels(8, 1, 2)), 1, 0},
      {"2-bit", BuildPgd2(16, 5, PatternLevels(16, 5)), 5, -1},
      {"1-bit", BuildPgd1(8, 3, PatternLevels(8, 3, 2)), 3, INTPTR_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls from the previous case would otherwise add to this count.
    ResetProgress();
    Delivered picture = GetPictureFromFile(WriteTempFile("picture", c.file), RecordProgress, c.userData);
    ASSERT_EQ(picture.result, kResultSuccess);
    picture.Free();
    // Has to be fatal, because the loop below indexes progressCalls up to this count.
    ASSERT_EQ(progressCalls.size(), static_cast<size_t>(c.rows));
    for (int r = 0; r < c.rows; ++r) {
      EXPECT_EQ(progressCalls[r].num, r);
      EXPECT_EQ(progressCalls[r].denom, c.rows - 1);
      EXPECT_EQ(progressCalls[r].userData, c.userData);
    }
  }
}

TEST_F(GetPictureTest, SpritesReportNoProgress) {
  PluginSettings.spriteSupport = true;
  // 240 bytes are ten blocks, a valid 80 x 8 sprite, so the silence is not due to a refusal.
  Delivered picture = GetPictureFromFile(WriteTempFile("sprite", Bytes(240, 0x5A)), RecordProgress, 1);
  ASSERT_EQ(picture.result, kResultSuccess);
  picture.Free();
  EXPECT_TRUE(progressCalls.empty());
}

TEST_F(GetPictureTest, StopsWhenTheHostAsks) {
  const Bytes shown = PatternLevels(16, 6, 2);
  const Bytes file = BuildPgd2(16, 6, PatternLevels(16, 6), &shown);
  const std::string path = WriteTempFile("picture", file);
  // The picture has six rows, so 6 asks for a stop at the last report, when the rows are done;
  // even then the result is a stop and nothing is delivered.
  for (int stop : {1, 2, 6}) {
    for (uint32_t flag : {kFileInput, kMemoryInput}) {
      SCOPED_TRACE(testing::Message() << "stop at call " << stop << ", flag " << flag);
      ResetProgress();
      stopAtCall = stop;
      // Taken before the call so that the file buffer counts as well as the two output blocks.
      const int before = PlatformLiveAllocations();
      Delivered picture =
          flag == kFileInput
              ? GetPictureFromFile(path, RecordProgress, 9)
              : GetPictureFromMemory(file.data(), static_cast<intptr_t>(file.size()), RecordProgress, 9);
      EXPECT_EQ(picture.result, kResultStopped);
      EXPECT_EQ(progressCalls.size(), static_cast<size_t>(stop)) << "rows converted after the stop";
      EXPECT_EQ(picture.info, nullptr);
      EXPECT_EQ(picture.bits, nullptr);
      EXPECT_EQ(PlatformLiveAllocations(), before) << "blocks or the file buffer kept";
    }
  }
}

TEST_F(GetPictureTest, MemoryInputIsLeftUnchangedAndConvertsAgainTheSame) {
  const Bytes shown = PatternLevels(32, 4, 2, 5);
  const Bytes original = BuildPgd2(32, 4, PatternLevels(32, 4, 4, 5), &shown);
  Bytes input = original;
  Delivered first = GetPictureFromMemory(input.data(), static_cast<intptr_t>(input.size()));
  ASSERT_EQ(first.result, kResultSuccess);
  // Compared before the second conversion, so a change made by the first one is seen by itself.
  EXPECT_EQ(input, original);
  // The first picture is still held here, so the two results must lie in separate blocks.
  Delivered second = GetPictureFromMemory(input.data(), static_cast<intptr_t>(input.size()));
  ASSERT_EQ(second.result, kResultSuccess);
  EXPECT_EQ(first.PixelBytes(128), second.PixelBytes(128));
  first.Free();
  second.Free();
}

TEST_F(GetPictureTest, MemoryInputOfIconsAndSpritesIsNotRecognised) {
  PluginSettings.iconSupport = true;
  PluginSettings.spriteSupport = true;
  // Sizes that would pass as files: 256 is an icon, 24 one sprite block and 240 ten.
  for (size_t size : {256, 24, 240}) {
    const Bytes bytes(size, 0);
    // A made-up handle that is never used or freed; finding it unchanged proves the output
    // pointers were not written.
    BlockHandle sentinel = reinterpret_cast<BlockHandle>(0x4321);
    Delivered picture;
    picture.info = picture.bits = sentinel;
    picture.result = GetPicture(reinterpret_cast<const char*>(bytes.data()), static_cast<intptr_t>(size),
                                kMemoryInput, &picture.info, &picture.bits, nullptr, 0);
    EXPECT_EQ(picture.result, kResultNotRecognised) << size;
    EXPECT_EQ(picture.info, sentinel);
    EXPECT_EQ(picture.bits, sentinel);
  }
}

TEST_F(GetPictureTest, UnrecognisedInputAllocatesNothing) {
  // With sprites on, the sizes matter: 25 is no multiple of 24, and the bad header with its two
  // data bytes makes 22, so neither file can pass as a sprite.
  PluginSettings.spriteSupport = true;
  struct Case {
    std::string name;
    std::string path;
  };
  const Case cases[] = {
      {"absent file", TempPath("absent")},
      {"25 bytes", WriteTempFile("odd", Bytes(25, 0))},
      {"bad PGD header", WriteTempFile("bad", Header(3, 0, 8, 1, {0, 0}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = PlatformLiveAllocations();
    BlockHandle sentinel = reinterpret_cast<BlockHandle>(0x4321);
    BlockHandle info = sentinel;
    BlockHandle bits = sentinel;
    EXPECT_EQ(GetPicture(c.path.c_str(), 0, kFileInput, &info, &bits, RecordProgress, 0),
              kResultNotRecognised);
    EXPECT_EQ(info, sentinel);
    EXPECT_EQ(bits, sentinel);
    EXPECT_EQ(PlatformLiveAllocations(), before);
  }
  // Recognition fails before any row is converted, so the callback is not reached.
  EXPECT_TRUE(progressCalls.empty());
}

TEST_F(GetPictureTest, FlagBitsZeroToTwoChooseTheInputAndTheOffsetIsIgnored) {
  const Bytes file = BuildPgd2(16, 2, PatternLevels(16, 2));
  const std::string path = WriteTempFile("picture", file);
  Delivered reference = GetPictureFromFile(path);
  ASSERT_EQ(reference.result, kResultSuccess);
  // The pixels are copied out before the reference picture is freed.
  const Bytes expected = reference.PixelBytes(32);
  reference.Free();
  // The low three bits are clear in all of these, which selects a file whatever the higher bits
  // hold.
  for (uint32_t flag : {8u, 0x100u, 0xFFFFFFF8u}) {
    SCOPED_TRACE(testing::Message() << "file flag " << flag);
    // The file is 20 + 8 = 28 bytes long, so 20 points at its data and 99999 far past its end;
    // neither may change the result.
    for (intptr_t offset : {intptr_t(0), intptr_t(20), intptr_t(99999)}) {
      Delivered picture = GetPictureFromFile(path, nullptr, 0, flag, offset);
      ASSERT_EQ(picture.result, kResultSuccess) << "offset " << offset;
      EXPECT_EQ(picture.PixelBytes(32), expected);
      picture.Free();
    }
  }
  // One set bit among the low three is enough to select memory.
  for (uint32_t flag : {1u, 2u, 4u, 7u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(testing::Message() << "memory flag " << flag);
    Delivered picture =
        GetPictureFromMemory(file.data(), static_cast<intptr_t>(file.size()), nullptr, 0, flag);
    ASSERT_EQ(picture.result, kResultSuccess);
    EXPECT_EQ(picture.PixelBytes(32), expected);
    picture.Free();
  }
}

// The earlier positive answer for the same path must not be remembered: the switch is read again
// at each call, so turning it off in between makes the conversion refuse the file.
TEST_F(GetPictureTest, RecognisesAfreshAtEveryCall) {
  PluginSettings.spriteSupport = true;
  const std::string sprite = WriteTempFile("sprite", Bytes(24, 0));
  ASSERT_EQ(IsSupported(sprite.c_str(), 0), 1);
  PluginSettings.spriteSupport = false;
  Delivered picture = GetPictureFromFile(sprite);
  EXPECT_EQ(picture.result, kResultNotRecognised);
}

}  // namespace
