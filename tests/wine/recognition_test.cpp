// IsSupported and GetPictureInfo of the real plug-in: which inputs are
// pictures, from a file and from memory, and the record the host gets.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include "tests/fixtures/info_expectations.h"
#include "tests/wine/guarded_memory.h"
#include "tests/wine/plugin_fixture.h"

namespace {

const DWORD kNoSupports = kLevelsInvert;
const DWORD kAllSupports = kLevelsInvert | kLevelsIcons | kLevelsSprites;

// The 2 KB a viewer reads from the start of a file for IsSupported.
struct HeadBuffer {
  uint8_t bytes[2048];
};

HeadBuffer HeadOf(const Bytes& file) {
  HeadBuffer head = {};
  memcpy(head.bytes, file.data(), file.size() < sizeof head.bytes ? file.size() : sizeof head.bytes);
  return head;
}

class Recognition : public PluginTest {
 protected:
  // IsSupported with dw the handle of the opened file.
  int SupportedByHandle(const std::string& path) {
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    uintptr_t dw = reinterpret_cast<uintptr_t>(file);
    EXPECT_EQ(dw >> 16, 0u) << "the handle does not fit in 16 bits";
    int result = plugin.isSupported(path.c_str(), dw);
    CloseHandle(file);
    return result;
  }

  // IsSupported with dw the address of the file's first 2 KB.
  int SupportedByAddress(const std::string& path, const Bytes& file) {
    HeadBuffer head = HeadOf(file);
    return plugin.isSupported(path.c_str(), reinterpret_cast<uintptr_t>(head.bytes));
  }

  int InfoFromFile(const std::string& path, ImageInfoBlock* info, intptr_t offset = 0, uint32_t flag = 0) {
    return plugin.getPictureInfo(path.c_str(), offset, flag, info);
  }

  int InfoFromMemory(const Bytes& bytes, ImageInfoBlock* info, uint32_t flag = 1) {
    return plugin.getPictureInfo(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<intptr_t>(bytes.size()), flag, info);
  }
};

ImageInfoBlock Scribbled() {
  ImageInfoBlock info;
  memset(&info, 0xCC, sizeof info);
  return info;
}

bool Untouched(const ImageInfoBlock& info) {
  ImageInfoBlock scribbled = Scribbled();
  return memcmp(&info, &scribbled, sizeof info) == 0;
}

TEST_F(Recognition, InfoRecordIsFilledFieldByFieldForEveryKind) {
  ASSERT_TRUE(Load(kAllSupports));
  struct Case {
    const char* name;
    Bytes bytes;
    int width;
    int height;
  } cases[] = {
      {"two.pgd", BuildPgd2(64, 5, PatternLevels(64, 5)), 64, 5},
      {"one.pgd", BuildPgd1(800, 3, PatternLevels(800, 3, 2)), 800, 3},
      {"icon.pid", BuildIcon(PatternLevels(32, 32)), 32, 32},
      {"sprite.psp", Bytes(240 * 3, 0x5A), 240, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(c.name, c.bytes);
    ImageInfoBlock info = Scribbled();
    ASSERT_EQ(InfoFromFile(path, &info), 0);
    ExpectInfo(info, c.width, c.height);
    EXPECT_EQ(SupportedByHandle(path), 1);
    EXPECT_EQ(SupportedByAddress(path, c.bytes), 1);
  }
}

// The size field is compared with the true size only when the plug-in reads
// the file itself; from memory (and through IsSupported's head buffer) the
// header alone decides.
TEST_F(Recognition, FileSizeFieldCountsOnlyForFileInput) {
  ASSERT_TRUE(Load(kNoSupports));
  const Bytes levels = PatternLevels(16, 4);
  Bytes wrong = BuildPgd2(16, 4, levels);
  wrong[4] += 1;
  std::string path = Write("wrong-size.pgd", wrong);

  EXPECT_EQ(SupportedByAddress(path, wrong), 1);
  EXPECT_EQ(SupportedByHandle(path), 0);
  ImageInfoBlock info = Scribbled();
  EXPECT_EQ(InfoFromFile(path, &info), 2);
  EXPECT_TRUE(Untouched(info));
  ASSERT_EQ(InfoFromMemory(wrong, &info), 0);
  ExpectInfo(info, 16, 4);

  DibCopy fromFile;
  EXPECT_EQ(PictureFromFile(path, &fromFile), 2);
  DibCopy fromMemory;
  ASSERT_EQ(PictureFromMemory(wrong, &fromMemory), 0);
  EXPECT_EQ(fromMemory.pixels.size(), 16u * 4u);

  std::string right = Write("right-size.pgd", BuildPgd2(16, 4, levels));
  EXPECT_EQ(SupportedByHandle(right), 1);
  EXPECT_EQ(InfoFromFile(right, &info), 0);
}

TEST_F(Recognition, SpoiledHeadersAreNoPictures) {
  ASSERT_TRUE(Load(kNoSupports));
  struct Case {
    const char* what;
    void (*spoil)(PgdFields*);
  } cases[] = {
      {"magic", [](PgdFields* f) { f->magic = 0x50424D51u; }},
      {"width 12", [](PgdFields* f) { f->width = 12; }},
      {"width -8", [](PgdFields* f) { f->width = -8; }},
      {"width 0", [](PgdFields* f) { f->width = 0; }},
      {"height 0", [](PgdFields* f) { f->height = 0; }},
      {"height -1", [](PgdFields* f) { f->height = -1; }},
      {"depth 0", [](PgdFields* f) { f->depth = 0; }},
      {"depth 3", [](PgdFields* f) { f->depth = 3; }},
      {"field 16 zero", [](PgdFields* f) { f->field16 = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PgdFields fields;
    fields.width = 16;
    fields.height = 2;
    c.spoil(&fields);
    Bytes bytes = BuildPgdBytes(fields, Bytes(8, 0x1B));
    std::string path = Write("spoiled.pgd", bytes);
    ImageInfoBlock info = Scribbled();
    EXPECT_EQ(InfoFromFile(path, &info), 2);
    EXPECT_EQ(InfoFromMemory(bytes, &info), 2);
    EXPECT_TRUE(Untouched(info));
    EXPECT_EQ(SupportedByAddress(path, bytes), 0);
    EXPECT_EQ(SupportedByHandle(path), 0);
  }
}

// Icons and sprites are known by the size of the named file alone.
TEST_F(Recognition, HeaderlessPicturesNeedTheirSupportAndAFile) {
  const Bytes icon(256, 0);
  const Bytes sprite(240, 0);
  struct Case {
    DWORD levels;
    int iconSupported;
    int spriteSupported;
  } cases[] = {
      {kNoSupports, 0, 0},
      {kLevelsInvert | kLevelsIcons, 1, 0},
      {kLevelsInvert | kLevelsSprites, 0, 1},  // 256 is no multiple of 24
      {kAllSupports, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("BL " + std::to_string(c.levels));
    ASSERT_TRUE(Load(c.levels));
    std::string iconPath = Write("icon.pid", icon);
    std::string spritePath = Write("sprite.psp", sprite);
    EXPECT_EQ(SupportedByHandle(iconPath), c.iconSupported);
    EXPECT_EQ(SupportedByAddress(iconPath, icon), c.iconSupported);
    EXPECT_EQ(SupportedByHandle(spritePath), c.spriteSupported);
    EXPECT_EQ(SupportedByAddress(spritePath, sprite), c.spriteSupported);
    ImageInfoBlock info = Scribbled();
    EXPECT_EQ(InfoFromFile(iconPath, &info), c.iconSupported ? 0 : 2);
    EXPECT_EQ(InfoFromFile(spritePath, &info), c.spriteSupported ? 0 : 2);
    // Memory input names no file, so there is no size to go by.
    info = Scribbled();
    EXPECT_EQ(InfoFromMemory(icon, &info), 2);
    EXPECT_EQ(InfoFromMemory(sprite, &info), 2);
    EXPECT_TRUE(Untouched(info));
  }
}

TEST_F(Recognition, SpriteOf240BytesIs80By8FromAFileOnly) {
  ASSERT_TRUE(Load(kLevelsSprites));
  const Bytes sprite(240, 0x33);
  std::string path = Write("sprite.psp", sprite);
  ImageInfoBlock info = Scribbled();
  ASSERT_EQ(InfoFromFile(path, &info), 0);
  ExpectInfo(info, 80, 8);
  info = Scribbled();
  EXPECT_EQ(InfoFromMemory(sprite, &info), 2);
  EXPECT_TRUE(Untouched(info));
}

// A file that passes the PGD test is a PGD picture even at a size that would
// make it an icon or a sprite.
TEST_F(Recognition, PgdHeaderWinsOverTheHeaderlessSizes) {
  ASSERT_TRUE(Load(kAllSupports));
  Bytes pgd24 = BuildPgd1(8, 4, PatternLevels(8, 4, 2));
  ASSERT_EQ(pgd24.size(), 24u);
  PgdFields fields;  // 32 x 29 needs 232 bytes of data; 236 make the file 256 bytes long
  fields.width = 32;
  fields.height = 29;
  Bytes pgd256 = BuildPgdBytes(fields, Bytes(236, 0));
  ASSERT_EQ(pgd256.size(), 256u);
  ImageInfoBlock info = Scribbled();
  ASSERT_EQ(InfoFromFile(Write("small.pgd", pgd24), &info), 0);
  ExpectInfo(info, 8, 4);
  ASSERT_EQ(InfoFromFile(Write("icon-sized.pgd", pgd256), &info), 0);
  ExpectInfo(info, 32, 29);
}

TEST_F(Recognition, EmptyFileIsASpriteOfWidthZeroThatCannotBeOpened) {
  ASSERT_TRUE(Load(kLevelsSprites));
  std::string path = Write("empty.psp", Bytes());
  EXPECT_EQ(SupportedByHandle(path), 1);
  ImageInfoBlock info = Scribbled();
  ASSERT_EQ(InfoFromFile(path, &info), 0);
  ExpectInfo(info, 0, 8);
  DibCopy copy;
  EXPECT_EQ(PictureFromFile(path, &copy), 2);

  ASSERT_TRUE(Load(kNoSupports));
  EXPECT_EQ(SupportedByHandle(path), 0);
  EXPECT_EQ(InfoFromFile(path, &info), 2);
}

// Through IsSupported's head buffer a PGD header is enough; anything else
// needs the named file's size, and a missing file has none.
TEST_F(Recognition, MissingFileIsNoPicture) {
  ASSERT_TRUE(Load(kAllSupports));
  std::string path = folder + "\\missing.pgd";
  EXPECT_EQ(SupportedByAddress(path, BuildPgd2(8, 1, PatternLevels(8, 1))), 1);
  EXPECT_EQ(SupportedByAddress(path, Bytes(240, 0)), 0);
  EXPECT_EQ(plugin.isSupported(path.c_str(), 0), 0);
  ImageInfoBlock info = Scribbled();
  EXPECT_EQ(InfoFromFile(path, &info), 2);
  EXPECT_TRUE(Untouched(info));
  DibCopy copy;
  EXPECT_EQ(PictureFromFile(path, &copy), 2);
}

// Bits 0-2 of flag choose memory input; the other bits do not count. For file
// input len is the picture's offset in the file, which is ignored.
TEST_F(Recognition, InputModeFollowsTheLowThreeFlagBits) {
  ASSERT_TRUE(Load(kNoSupports));
  Bytes bytes = BuildPgd2(24, 3, PatternLevels(24, 3));
  bytes[4] += 1;  // from memory only: the size field is not compared there
  std::string path = Write("flags.pgd", bytes);
  ImageInfoBlock info = Scribbled();
  for (uint32_t flag : {1u, 2u, 4u, 7u, 0x101u}) {
    SCOPED_TRACE(flag);
    EXPECT_EQ(InfoFromMemory(bytes, &info, flag), 0);
  }
  Bytes good = BuildPgd2(24, 3, PatternLevels(24, 3));
  std::string goodPath = Write("good.pgd", good);
  for (uint32_t flag : {0u, 8u, 0x80u, 0xFFFFFFF8u}) {
    SCOPED_TRACE(flag);
    EXPECT_EQ(InfoFromFile(goodPath, &info, 0, flag), 0);
    EXPECT_EQ(InfoFromFile(path, &info, 0, flag), 2);
  }
  EXPECT_EQ(InfoFromFile(goodPath, &info, 1000), 0);
  ExpectInfo(info, 24, 3);
}

// Memory input is never read past len: the bytes end where a no-access page
// begins, so an overrun faults.
TEST_F(Recognition, MemoryShorterThanAHeaderIsNoPicture) {
  ASSERT_TRUE(Load(kAllSupports));
  const Bytes whole = BuildPgd2(8, 1, PatternLevels(8, 1));
  for (size_t length : {0u, 1u, 19u}) {
    SCOPED_TRACE(length);
    GuardedBytes guarded = PlaceBeforeGuardPage(Bytes(whole.begin(), whole.begin() + length));
    ASSERT_NE(guarded.base, nullptr);
    const char* buf = reinterpret_cast<const char*>(guarded.data);
    ImageInfoBlock info = Scribbled();
    EXPECT_EQ(plugin.getPictureInfo(buf, static_cast<intptr_t>(length), 1, &info), 2);
    EXPECT_TRUE(Untouched(info));
    DibCopy copy;
    EXPECT_EQ(Picture(buf, static_cast<intptr_t>(length), 1, &copy, nullptr), 2);
    ReleaseGuardedBytes(&guarded);
  }
  GuardedBytes guarded = PlaceBeforeGuardPage(Bytes(whole.begin(), whole.begin() + 20));
  ImageInfoBlock info = Scribbled();
  EXPECT_EQ(plugin.getPictureInfo(reinterpret_cast<const char*>(guarded.data), 20, 1, &info), 0);
  ExpectInfo(info, 8, 1);
  ReleaseGuardedBytes(&guarded);
}

}  // namespace
