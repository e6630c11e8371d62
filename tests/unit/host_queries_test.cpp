// IsSupported, GetPictureInfo and GetPreview as the host calls them.
#include <string.h>

#include <string>

#include "host/plugin_api.h"
#include "platform/platform_testing.h"
#include "settings/plugin_settings.h"
#include "tests/fixtures/info_expectations.h"
#include "tests/unit/test_support.h"

namespace {

Bytes PgdWithWrongSize() {
  Bytes bytes = BuildPgd2(16, 2, PatternLevels(16, 2));
  // XOR is used instead of a fixed value so that the byte is sure to differ from what the builder
  // wrote. The rest of the header stays valid, so a refusal can only come from the size.
  bytes[4] ^= 0x01;
  return bytes;
}

// The result points into the vector's own storage, so the vector must outlive the call and must
// not be resized after its address is taken.
uintptr_t AddressOf(const Bytes& bytes) { return reinterpret_cast<uintptr_t>(bytes.data()); }

using IsSupportedTest = PluginTest;

// The second argument of IsSupported carries either a handle or an address, and the table holds
// the expected answer for both readings of the same file. They differ in one case: the wrong size
// is refused by name but accepted from memory.
TEST_F(IsSupportedTest, HandleMeansByNameAndAddressMeansByTheFirstBytes) {
  struct Case {
    std::string name;
    Bytes file;
    bool icons;
    bool sprites;
    int byHandle;   // dw a file handle: the file is looked at by name
    int byAddress;  // dw the address of the file's first bytes
  };
  const Case cases[] = {
      {"valid PGD", BuildPgd1(8, 2, PatternLevels(8, 2, 2)), false, false, 1, 1},
      // Only the file's size field is wrong; in memory the size is not compared.
      {"PGD with a wrong size field", PgdWithWrongSize(), false, false, 0, 1},
      {"icon, support on", Bytes(256, 0x3C), true, false, 1, 1},
      {"icon, support off", Bytes(256, 0x3C), false, false, 0, 0},
      {"240-byte sprite", Bytes(240, 0x81), false, true, 1, 1},
      {"25 bytes", Bytes(25, 0), true, true, 0, 0},
      {"empty file, sprites on", Bytes(), false, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are shared by the whole program, so both switches are set for each case;
    // otherwise a case would run with those of the one before it.
    PluginSettings.iconSupport = c.icons;
    PluginSettings.spriteSupport = c.sprites;
    const std::string path = WriteTempFile("picture", c.file);
    // The host's buffer of first bytes is larger than the header.
    Bytes head = c.file;
    // The padding also gives the empty file a real address: data() of an empty vector may be null,
    // which would be taken for handle 0.
    head.resize(2048, 0);
    for (uintptr_t handle : {uintptr_t(0), uintptr_t(3), uintptr_t(0xFFFF)}) {
      EXPECT_EQ(IsSupported(path.c_str(), handle), c.byHandle) << "handle " << handle;
    }
    // IsSupported is not told how long the head is, and here it is padded to 2048 bytes. The
    // answers for 240 and 25 bytes can therefore only come from the length of the file at the
    // path.
    EXPECT_EQ(IsSupported(path.c_str(), AddressOf(head)), c.byAddress);
  }
}

TEST_F(IsSupportedTest, AFileThatCannotBeOpenedIsNotSupported) {
  // Both switches are on, so that the refusals below come from the missing file and not from a
  // kind being turned off.
  PluginSettings.iconSupport = true;
  PluginSettings.spriteSupport = true;
  const std::string absent = TempPath("absent");
  const Bytes zeros(2048, 0);
  EXPECT_EQ(IsSupported(absent.c_str(), 1), 0);
  // Zeros are no PGD header, so the answer depends on the file at the path, which is absent.
  EXPECT_EQ(IsSupported(absent.c_str(), AddressOf(zeros)), 0);
  // A PGD header in memory needs no file.
  Bytes head = PgdWithWrongSize();
  head.resize(2048, 0);
  EXPECT_EQ(IsSupported(absent.c_str(), AddressOf(head)), 1);
}

using GetPictureInfoTest = PluginTest;

// A field that is left unwritten keeps 0xEE in its bytes, where a fresh record might hold the
// right value by chance.
void FillWithGarbage(ImageInfoBlock* info) { memset(info, 0xEE, sizeof *info); }

TEST_F(GetPictureInfoTest, FillsEveryFieldForEachKind) {
  struct Case {
    std::string name;
    Bytes file;
    bool icons;
    bool sprites;
    int width;
    int height;
  };
  // A sprite's width follows from its length: each 24 bytes make a block 8 pixels wide and 8 high.
  // So 240 bytes are 10 blocks and 80 pixels, 4095 blocks are 32760 pixels, and an empty file has
  // width 0. The icon case has both switches on, but 256 is no multiple of 24, so it can't be
  // taken for a sprite.
  const Case cases[] = {
      {"2-bit PGD", BuildPgd2(24, 5, PatternLevels(24, 5)), false, false, 24, 5},
      {"1-bit PGD", BuildPgd1(32760, 1, PatternLevels(32760, 1, 2)), false, false, 32760, 1},
      {"icon", Bytes(256, 0), true, true, 32, 32},
      {"240-byte sprite", Bytes(240, 0), false, true, 80, 8},
      {"4095-block sprite", Bytes(4095 * 24, 0), false, true, 32760, 8},
      {"empty file as a sprite", Bytes(), false, true, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSettings.iconSupport = c.icons;
    PluginSettings.spriteSupport = c.sprites;
    const std::string path = WriteTempFile("picture", c.file);
    ImageInfoBlock info;
    FillWithGarbage(&info);
    // The offset in `len` is ignored: the picture is read from the start.
    ASSERT_EQ(GetPictureInfo(path.c_str(), 4321, kFileInput, &info), kResultSuccess);
    ExpectInfo(info, c.width, c.height);
  }
}

TEST_F(GetPictureInfoTest, MemoryInputKnowsOnlyPgdPictures) {
  PluginSettings.iconSupport = true;
  PluginSettings.spriteSupport = true;
  ImageInfoBlock info;
  const Bytes sprite(240, 0);
  const std::string path = WriteTempFile("sprite", sprite);
  // The sprite is read as a file first, which proves that its bytes and the settings are good. The
  // refusal of the same bytes below is then due to memory input alone.
  ASSERT_EQ(GetPictureInfo(path.c_str(), 0, kFileInput, &info), kResultSuccess);
  ExpectInfo(info, 80, 8);
  // The record still holds the sprite's values from the call above, so a second write of the same
  // values would go unnoticed without this.
  FillWithGarbage(&info);
  ImageInfoBlock untouched = info;
  EXPECT_EQ(GetPictureInfo(reinterpret_cast<const char*>(sprite.data()), 240, kMemoryInput, &info),
            kResultNotRecognised);
  EXPECT_EQ(memcmp(&info, &untouched, sizeof info), 0) << "info written on failure";

  const Bytes pgd = PgdWithWrongSize();
  // From memory the wrong size field does no harm, in agreement with what IsSupported answers for
  // an address.
  ASSERT_EQ(GetPictureInfo(reinterpret_cast<const char*>(pgd.data()), static_cast<intptr_t>(pgd.size()),
                           kMemoryInput, &info),
            kResultSuccess);
  ExpectInfo(info, 16, 2);
}

TEST_F(GetPictureInfoTest, BitsZeroToTwoOfTheFlagChooseTheInput) {
  const Bytes pgd = BuildPgd2(8, 3, PatternLevels(8, 3));
  const std::string path = WriteTempFile("picture.pgd", pgd);
  const char* asFile = path.c_str();
  const char* asMemory = reinterpret_cast<const char*>(pgd.data());
  const intptr_t length = static_cast<intptr_t>(pgd.size());
  // The lowest three bits of these flags are all clear: 0x10 & 7 is 0, and so is 0xFFFFFFF8 & 7.
  // Higher bits must not change the choice.
  for (uint32_t flag : {0u, 8u, 0x10u, 0xFFFFFFF8u}) {
    SCOPED_TRACE(testing::Message() << "file flag " << flag);
    ImageInfoBlock info;
    EXPECT_EQ(GetPictureInfo(asFile, 0, flag, &info), kResultSuccess);
    EXPECT_EQ(GetPictureInfo(asMemory, length, flag, &info), kResultNotRecognised);
  }
  // One set bit among the lowest three is enough for memory input, whichever it is: 4 & 7 is 4,
  // not 0.
  for (uint32_t flag : {1u, 2u, 4u, 7u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(testing::Message() << "memory flag " << flag);
    ImageInfoBlock info;
    EXPECT_EQ(GetPictureInfo(asMemory, length, flag, &info), kResultSuccess);
    EXPECT_EQ(info.height, 3);
    // A file name read as bytes is no PGD header.
    EXPECT_EQ(GetPictureInfo(asFile, static_cast<intptr_t>(path.size() + 1), flag, &info),
              kResultNotRecognised);
  }
}

TEST_F(GetPictureInfoTest, FailuresGiveTwoAndLeaveTheRecordAlone) {
  // With sprites on, 25 bytes fail only for their length, and the 24-byte file further down would
  // be a whole sprite of one block if it could be opened.
  PluginSettings.spriteSupport = true;
  ImageInfoBlock info;
  FillWithGarbage(&info);
  const ImageInfoBlock untouched = info;
  EXPECT_EQ(GetPictureInfo(TempPath("absent").c_str(), 0, kFileInput, &info), kResultNotRecognised);
  EXPECT_EQ(GetPictureInfo(WriteTempFile("odd", Bytes(25, 0)).c_str(), 0, kFileInput, &info),
            kResultNotRecognised);
  PlatformFailOpensAfter(0);
  EXPECT_EQ(GetPictureInfo(WriteTempFile("sprite", Bytes(24, 0)).c_str(), 0, kFileInput, &info),
            kResultNotRecognised);
  // One comparison after the three failures is enough, since a write by any of them would disturb
  // the 0xEE bytes.
  EXPECT_EQ(memcmp(&info, &untouched, sizeof info), 0);
}

TEST_F(GetPictureInfoTest, RecognisesAfreshAtEveryCall) {
  PluginSettings.iconSupport = true;
  const std::string icon = WriteTempFile("icon", Bytes(256, 0));
  // The icon is accepted first, so an answer remembered from this call would make the next one
  // succeed although the switch has been turned off.
  ASSERT_EQ(IsSupported(icon.c_str(), 0), 1);
  PluginSettings.iconSupport = false;
  ImageInfoBlock info;
  EXPECT_EQ(GetPictureInfo(icon.c_str(), 0, kFileInput, &info), kResultNotRecognised);
}

using GetPreviewTest = PluginTest;

TEST_F(GetPreviewTest, IsNotImplementedAndTouchesNothing) {
  const Bytes pgd = BuildPgd2(8, 1, PatternLevels(8, 1));
  const std::string path = WriteTempFile("picture", pgd);
  for (uint32_t flag : {kFileInput, kMemoryInput}) {
    // The two handles are mere marker values. The test only compares them afterwards, so a preview
    // that stored a result or cleared them would show.
    BlockHandle info = reinterpret_cast<BlockHandle>(0x1234);
    BlockHandle bits = reinterpret_cast<BlockHandle>(0x5678);
    const char* buf = flag == kFileInput ? path.c_str() : reinterpret_cast<const char*>(pgd.data());
    EXPECT_EQ(GetPreview(buf, 0, flag, &info, &bits, RecordProgress, 7), kResultNotImplemented);
    EXPECT_EQ(info, reinterpret_cast<BlockHandle>(0x1234));
    EXPECT_EQ(bits, reinterpret_cast<BlockHandle>(0x5678));
  }
  EXPECT_TRUE(progressCalls.empty());
}

}  // namespace
