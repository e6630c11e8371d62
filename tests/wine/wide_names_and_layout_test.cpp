// The wide-character entry points, and the parts of the interface whose
// layout depends on the pointer size: ImageInfoBlock and the callback's
// userData. Runs against Dravello.spi and Dravello.sph alike.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "tests/fixtures/picture_builders.h"
#include "tests/wine/plugin_under_test.h"
#include "tests/wine/scratch_files.h"

namespace {

// The calling convention must match the exports: in a 32-bit process a caller and callee that
// disagree on __stdcall corrupt the stack.
typedef int(__stdcall* GetPluginInfoWProc)(int32_t, wchar_t*, int32_t);
typedef int(__stdcall* IsSupportedWProc)(const wchar_t*, uintptr_t);
typedef int(__stdcall* GetPictureInfoWProc)(const wchar_t*, intptr_t, uint32_t, ImageInfoBlock*);
typedef int(__stdcall* GetPictureWProc)(const wchar_t*, intptr_t, uint32_t, BlockHandle*, BlockHandle*,
                                        ProgressProc, intptr_t);

// Addresses inside the loaded module, usable only until UnloadPlugin.
struct WideExports {
  GetPluginInfoWProc getPluginInfo;
  IsSupportedWProc isSupported;
  GetPictureInfoWProc getPictureInfo;
  GetPictureWProc getPicture;
  GetPictureWProc getPreview;
};

WideExports FindWideExports(HMODULE module) {
  WideExports wide;
  wide.getPluginInfo = FindExport<GetPluginInfoWProc>(module, "GetPluginInfoW");
  wide.isSupported = FindExport<IsSupportedWProc>(module, "IsSupportedW");
  wide.getPictureInfo = FindExport<GetPictureInfoWProc>(module, "GetPictureInfoW");
  wide.getPicture = FindExport<GetPictureWProc>(module, "GetPictureW");
  wide.getPreview = FindExport<GetPictureWProc>(module, "GetPreviewW");
  return wide;
}

// GetTempPathW ends the path with a backslash, so a file name can be appended directly.
std::wstring TempFolder() {
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, path);
  return path;
}

class WideEntryPoints : public testing::Test {
 protected:
  void SetUp() override {
    plugin = LoadPlugin();
    ASSERT_NE(plugin.module, nullptr) << pluginPath;
    wide = FindWideExports(plugin.module);
    ASSERT_NE(wide.getPluginInfo, nullptr);
    ASSERT_NE(wide.isSupported, nullptr);
    ASSERT_NE(wide.getPictureInfo, nullptr);
    ASSERT_NE(wide.getPicture, nullptr);
    ASSERT_NE(wide.getPreview, nullptr);
    // Hangul has no place in code page 932: no ANSI name reaches this file.
    fileName = TempFolder() + L"\uADF8\uB9BC \uD53C\uC2A4.pgd";
    // Kept beside the encoded file, so that a test can compare each converted pixel with its
    // source level.
    levels = PatternLevels(16, 3);
    picture = BuildPgd2(16, 3, levels);
    ASSERT_TRUE(WriteWideFile(fileName, picture));
  }
  void TearDown() override {
    DeleteFileW(fileName.c_str());
    UnloadPlugin(&plugin);
  }

  LoadedPlugin plugin;
  WideExports wide;
  std::wstring fileName;
  Bytes levels;
  Bytes picture;
};

TEST_F(WideEntryPoints, OpenAFileThatNoAnsiNameReaches) {
  EXPECT_EQ(wide.isSupported(fileName.c_str(), 0), 1);

  ImageInfoBlock info;
  // Filled with 0xCC so that a field the call leaves unwritten cannot pass by chance.
  memset(&info, 0xCC, sizeof info);
  ASSERT_EQ(wide.getPictureInfo(fileName.c_str(), 0, 0, &info), 0);
  EXPECT_EQ(info.width, 16);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.colorDepth, 8);

  BlockHandle infoBlock = nullptr;
  BlockHandle bitsBlock = nullptr;
  ASSERT_EQ(wide.getPicture(fileName.c_str(), 0, 0, &infoBlock, &bitsBlock, nullptr, 0), 0);
  ASSERT_NE(bitsBlock, nullptr);
  const uint8_t* pixels = static_cast<const uint8_t*>(LocalLock(bitsBlock));
  // One byte a pixel, and 16 is a multiple of 4, so the DIB rows need no padding.
  ASSERT_EQ(LocalSize(bitsBlock), 16u * 3u);
  // Rows are stored bottom-up: picture row 0 begins at byte (2 - 0) * 16 = 32 and row 2 at byte 0.
  for (int row = 0; row < 3; ++row) {
    for (int x = 0; x < 16; ++x) {
      // Inversion is on by default: level v shows as index 3 - v.
      EXPECT_EQ(pixels[(2 - row) * 16 + x], 3 - levels[row * 16 + x]) << row << "," << x;
    }
  }
  LocalUnlock(bitsBlock);
  // After a successful conversion both blocks belong to the caller.
  LocalFree(infoBlock);
  LocalFree(bitsBlock);

  // The same name through the ANSI functions arrives with its Hangul lost.
  char ansiName[MAX_PATH * 2];
  WideCharToMultiByte(CP_ACP, 0, fileName.c_str(), -1, ansiName, sizeof ansiName, nullptr, nullptr);
  EXPECT_EQ(plugin.isSupported(ansiName, 0), 0);
  EXPECT_EQ(plugin.getPicture(ansiName, 0, 0, &infoBlock, &bitsBlock, nullptr, 0), 2);
}

TEST_F(WideEntryPoints, MemoryInputAndPreviewBehaveAsTheAnsiOnes) {
  ImageInfoBlock info;
  // The pointer is typed as text but holds the picture's bytes; with the memory flag 1 the length
  // counts bytes, not UTF-16 units.
  const wchar_t* bytes = reinterpret_cast<const wchar_t*>(picture.data());
  ASSERT_EQ(wide.getPictureInfo(bytes, static_cast<intptr_t>(picture.size()), 1, &info), 0);
  EXPECT_EQ(info.width, 16);
  BlockHandle infoBlock = nullptr;
  BlockHandle bitsBlock = nullptr;
  ASSERT_EQ(
      wide.getPicture(bytes, static_cast<intptr_t>(picture.size()), 1, &infoBlock, &bitsBlock, nullptr, 0),
      0);
  LocalFree(infoBlock);
  LocalFree(bitsBlock);
  // The preview returns -1 even for a file that converts, while a missing file gives 2 from the
  // picture function.
  EXPECT_EQ(wide.getPreview(fileName.c_str(), 0, 0, &infoBlock, &bitsBlock, nullptr, 0), -1);
  EXPECT_EQ(wide.isSupported(L"C:\\no such folder\\none.pgd", 0), 0);
  EXPECT_EQ(wide.getPicture(L"C:\\no such folder\\none.pgd", 0, 0, &infoBlock, &bitsBlock, nullptr, 0), 2);
}

// The texts as UTF-16, counted and cut in UTF-16 units, beside the ANSI ones.
TEST_F(WideEntryPoints, InformationTextsMatchTheAnsiOnesInUtf16) {
  // The small sizes test the cut. For {3, 8} the type name "P/ECE (*.PGD)" keeps 7 units, "P/ECE
  // (", and the terminator takes the eighth; for {3, 1} only the terminator fits.
  const struct {
    int infoNo;
    int bufLen;
  } cases[] = {{0, 64}, {1, 200}, {2, 64}, {3, 64}, {3, 8}, {3, 1}, {1, 12}, {4, 64}, {-1, 64}};
  for (const auto& c : cases) {
    char ansi[256];
    wchar_t expected[256];
    wchar_t text[256];
    // The # marks reveal a write at bufLen; the largest bufLen is 200, so text[c.bufLen] stays
    // inside the array.
    wmemset(text, L'#', 256);
    int ansiLength = plugin.getPluginInfo(c.infoNo, ansi, sizeof ansi);
    // The ANSI texts are taken as code page 932 whatever the system's own page is. Only ansiLength
    // bytes are converted, without a terminator, so one is added after the cut.
    int expectedLength = MultiByteToWideChar(932, 0, ansi, ansiLength, expected, 256);
    if (expectedLength > c.bufLen - 1) expectedLength = c.bufLen - 1;
    expected[expectedLength] = L'\0';
    int length = wide.getPluginInfo(c.infoNo, text, c.bufLen);
    EXPECT_EQ(length, expectedLength) << c.infoNo << "/" << c.bufLen;
    EXPECT_EQ(std::wstring(text), std::wstring(expected)) << c.infoNo << "/" << c.bufLen;
    EXPECT_EQ(text[c.bufLen], L'#') << "wrote past bufLen";
  }
  wchar_t text[8];
  EXPECT_EQ(wide.getPluginInfo(0, text, 0), 0);
  EXPECT_EQ(wide.getPluginInfo(0, nullptr, 8), 0);
}

struct ProgressRecord {
  int calls;
  intptr_t lastUserData;
};

// Global because userData is itself under test and so cannot carry a pointer to the record. A test
// that uses it must reset it first.
ProgressRecord progressRecord;

// Returning 0 lets the conversion go on.
int __stdcall RecordProgress(int, int, intptr_t userData) {
  ++progressRecord.calls;
  progressRecord.lastUserData = userData;
  return 0;
}

TEST(PointerSizedInterface, ImageInfoBlockLaysOutItsFieldsAtTheHostsOffsets) {
  LoadedPlugin plugin = LoadPlugin();
  ASSERT_NE(plugin.module, nullptr);
  Bytes picture = BuildPgd2(24, 5, PatternLevels(24, 5));
  // Larger than the block in either layout, 32 or 26 bytes, so that a write just past its end
  // lands in checked bytes.
  uint8_t raw[40];
  memset(raw, 0xCC, sizeof raw);
  ASSERT_EQ(
      plugin.getPictureInfo(reinterpret_cast<const char*>(picture.data()),
                            static_cast<intptr_t>(picture.size()), 1, reinterpret_cast<ImageInfoBlock*>(raw)),
      0);
  int32_t width, height;
  int16_t depth;
  // Read by offset rather than through ImageInfoBlock, whose own declaration could share a mistake
  // in the layout.
  memcpy(&width, raw + 8, 4);
  memcpy(&height, raw + 12, 4);
  memcpy(&depth, raw + 20, 2);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 5);
  EXPECT_EQ(depth, 8);
  // The depth ends at byte 22. With 4-byte pointers the handle follows at once and ends at 26;
  // with 8-byte pointers it is aligned to 24 and ends at 32.
  const size_t handleOffset = sizeof(void*) == 8 ? 24 : 22;
  const size_t blockSize = sizeof(void*) == 8 ? 32 : 26;
  for (size_t i = handleOffset; i < blockSize; ++i) EXPECT_EQ(raw[i], 0) << "textInfo byte " << i;
  for (size_t i = blockSize; i < sizeof raw; ++i)
    EXPECT_EQ(raw[i], 0xCC) << "written past the block at " << i;
  UnloadPlugin(&plugin);
}

TEST(PointerSizedInterface, UserDataReachesTheCallbackWhole) {
  LoadedPlugin plugin = LoadPlugin();
  ASSERT_NE(plugin.module, nullptr);
  Bytes picture = BuildPgd1(8, 4, PatternLevels(8, 4, 2));
  // Above 32 bits where the host's pointers are 64 bits wide.
  const intptr_t userData =
      sizeof(intptr_t) == 8 ? static_cast<intptr_t>(0x123456789ABCDEF0ll) : static_cast<intptr_t>(0x89ABCDEF);
  progressRecord = ProgressRecord{0, 0};
  BlockHandle infoBlock = nullptr;
  BlockHandle bitsBlock = nullptr;
  ASSERT_EQ(
      plugin.getPicture(reinterpret_cast<const char*>(picture.data()), static_cast<intptr_t>(picture.size()),
                        1, &infoBlock, &bitsBlock, RecordProgress, userData),
      0);
  // The four calls equal the picture's height of 4.
  EXPECT_EQ(progressRecord.calls, 4);
  EXPECT_EQ(progressRecord.lastUserData, userData);
  LocalFree(infoBlock);
  LocalFree(bitsBlock);
  UnloadPlugin(&plugin);
}

}  // namespace
