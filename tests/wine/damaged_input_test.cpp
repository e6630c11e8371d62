// The hardest damaged inputs, through the real 32-bit plug-in: data that end
// early right before a no-access page, a header that asks for the largest
// picture there is, and sprite files at the edge of the widest width a
// 16-bit field can hold. Each must come back as a result code, with no
// access outside what the plug-in was given and no block left to the host
// after a failure.
#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/wine/expected_dib.h"
#include "tests/wine/guarded_memory.h"
#include "tests/wine/plugin_fixture.h"

namespace {

// A fault inside the plug-in ends this program at once, saying where,
// instead of waiting for a debugger that nobody will attach.
LONG WINAPI ReportFault(EXCEPTION_POINTERS* fault) {
  const EXCEPTION_RECORD* record = fault->ExceptionRecord;
  const ULONG_PTR accessed = record->NumberParameters >= 2 ? record->ExceptionInformation[1] : 0;
  fprintf(stderr, "fault 0x%08lx at %p, accessing %p\n", static_cast<unsigned long>(record->ExceptionCode),
          record->ExceptionAddress, reinterpret_cast<void*>(accessed));
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

const LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = SetUnhandledExceptionFilter(ReportFault);

class DamagedInput : public PluginTest {};

uint32_t Little32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Memory input whose last byte is the last one before a no-access page and
// whose header declares more data than there is: the missing bytes count as
// zero. For a 2-bit picture `keptBytes` may run into the mask plane.
TEST_F(DamagedInput, DataEndingAtAGuardPageCountAsZero) {
  ASSERT_TRUE(Load(kLevelsInvert));
  struct Case {
    const char* what;
    int depth;
    bool masked;
    int width;
    int height;
    size_t keptBytes;  // data bytes after the header that are there
  } cases[] = {
      {"1-bit, ending in the middle of a row", 1, false, 64, 16, 37},
      {"masked, ending inside the mask plane", 2, true, 64, 16, 256 + 50},
      {"masked, the last mask byte missing", 2, true, 64, 16, 256 + 127},
      {"2-bit, the header alone", 2, false, 64, 16, 0},
      {"the widest 1-bit rows, one byte of data", 1, false, 32760, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int range = c.depth == 1 ? 2 : 4;
    const size_t pixels = static_cast<size_t>(c.width) * c.height;
    Bytes levels = PatternLevels(c.width, c.height, range, 31);
    Bytes shown = PatternLevels(c.width, c.height, 2, 32);
    Bytes whole = c.depth == 1 ? BuildPgd1(c.width, c.height, levels)
                               : BuildPgd2(c.width, c.height, levels, c.masked ? &shown : nullptr);
    ASSERT_LT(20 + c.keptBytes, whole.size());
    Bytes cut(whole.begin(), whole.begin() + 20 + c.keptBytes);

    // What is left of the levels and of the mask once the missing bytes are zero.
    const size_t pixelsPerByte = c.depth == 1 ? 8 : 4;
    const size_t pixelBytes = pixels / pixelsPerByte;
    const size_t keptPixels = std::min(c.keptBytes, pixelBytes) * pixelsPerByte;
    std::fill(levels.begin() + keptPixels, levels.end(), 0);
    const size_t keptMask = c.keptBytes > pixelBytes ? (c.keptBytes - pixelBytes) * 8 : 0;
    std::fill(shown.begin() + std::min(keptMask, pixels), shown.end(), 0);
    const Bytes expected =
        ExpectedIndices(c.width, c.height, levels, true, range, c.masked ? &shown : nullptr);

    GuardedBytes guarded = PlaceBeforeGuardPage(cut);
    ASSERT_NE(guarded.base, nullptr);
    const char* buf = reinterpret_cast<const char*>(guarded.data);
    ImageInfoBlock info = {};
    EXPECT_EQ(plugin.getPictureInfo(buf, static_cast<intptr_t>(cut.size()), 1, &info), 0);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    DibCopy copy;
    ASSERT_EQ(Picture(buf, static_cast<intptr_t>(cut.size()), 1, &copy, nullptr), 0);
    EXPECT_EQ(FirstDifference(expected, copy.pixels, c.width, c.height), "");
    ReleaseGuardedBytes(&guarded);
  }
}

// Reserves every free stretch of the address space of 512 MiB or more, so
// that no 1 GiB block can be had until the reservations are released.
std::vector<void*> TakeAddressSpace() {
  std::vector<void*> taken;
  const SIZE_T chunk = SIZE_T(512) << 20;
  for (int n = 0; n < 64; ++n) {
    void* reserved = VirtualAlloc(nullptr, chunk, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved == nullptr) break;
    taken.push_back(reserved);
  }
  return taken;
}

void GiveBackAddressSpace(std::vector<void*>* taken) {
  for (void* reserved : *taken) VirtualFree(reserved, 0, MEM_RELEASE);
  taken->clear();
}

// Every pixel of the block, four at a time; the index of the first one that
// is not `index`, or `count` when all are.
uint64_t FirstPixelNot(const uint8_t* pixels, uint64_t count, uint8_t index) {
  const uint32_t four = index * 0x01010101u;
  for (uint64_t n = 0; n < count; n += 4) {
    uint32_t got;
    memcpy(&got, pixels + n, 4);
    if (got != four) return n;
  }
  return count;
}

// A header that asks for 32760 x 32767 pixels and brings no data needs a
// 1 GiB pixel block, which a 32-bit process may or may not get. Either the
// whole picture comes back (every pixel from a zero byte, so white with the
// inversion on), or 4 with no block left behind; with the address space
// taken beforehand it must be 4 (only a 32-bit process can have all of its
// address space taken).
TEST_F(DamagedInput, LargestDimensionsWithNoDataGiveAPictureOrFour) {
  ASSERT_TRUE(Load(kLevelsInvert));
  const int width = 32760, height = 32767;
  const uint64_t pixelCount = static_cast<uint64_t>(width) * height;
  PgdFields fields;
  fields.width = width;
  fields.height = height;
  const Bytes header = BuildPgdBytes(fields, Bytes());
  ASSERT_EQ(header.size(), 20u);
  const std::string path = Write("largest.pgd", header);

  GuardedBytes guarded = PlaceBeforeGuardPage(header);
  ASSERT_NE(guarded.base, nullptr);
  struct Input {
    const char* what;
    const char* buf;
    intptr_t len;
    uint32_t flag;
  } inputs[] = {{"in memory", reinterpret_cast<const char*>(guarded.data), 20, 1},
                {"as a file", path.c_str(), 0, 0}};
  const bool canCrowd = sizeof(void*) == 4;
  for (bool crowded : {false, true}) {
    if (crowded && !canCrowd) continue;
    for (const Input& input : inputs) {
      SCOPED_TRACE(std::string(input.what) + (crowded ? ", address space taken" : ""));
      ImageInfoBlock info = {};
      ASSERT_EQ(plugin.getPictureInfo(input.buf, input.len, input.flag, &info), 0);
      EXPECT_EQ(info.width, width);
      EXPECT_EQ(info.height, height);

      std::vector<void*> taken;
      if (crowded) taken = TakeAddressSpace();
      HLOCAL infoHandle = nullptr;
      HLOCAL bitsHandle = nullptr;
      const int result =
          plugin.getPicture(input.buf, input.len, input.flag, &infoHandle, &bitsHandle, nullptr, 0);
      GiveBackAddressSpace(&taken);
      if (!crowded) RecordProperty(std::string(input.what) + " result", result);
      if (crowded || result == 4) {
        EXPECT_EQ(result, 4);
        EXPECT_EQ(infoHandle, nullptr);
        EXPECT_EQ(bitsHandle, nullptr);
        continue;
      }
      ASSERT_EQ(result, 0);
      ASSERT_NE(infoHandle, nullptr);
      ASSERT_NE(bitsHandle, nullptr);
      EXPECT_EQ(LocalSize(infoHandle), 1068u);
      EXPECT_EQ(static_cast<uint64_t>(LocalSize(bitsHandle)), pixelCount);
      const uint8_t* block = static_cast<const uint8_t*>(LocalLock(infoHandle));
      const uint8_t* pixels = static_cast<const uint8_t*>(LocalLock(bitsHandle));
      ASSERT_NE(block, nullptr);
      ASSERT_NE(pixels, nullptr);
      EXPECT_EQ(Little32(block + 4), static_cast<uint32_t>(width));
      EXPECT_EQ(Little32(block + 8), static_cast<uint32_t>(height));
      EXPECT_EQ(Little32(block + 20), static_cast<uint32_t>(pixelCount));
      const uint64_t wrong = FirstPixelNot(pixels, pixelCount, 3);
      EXPECT_EQ(wrong, pixelCount) << "row " << wrong / width << " from the bottom, column " << wrong % width;
      LocalUnlock(infoHandle);
      LocalUnlock(bitsHandle);
      EXPECT_EQ(LocalFree(infoHandle), nullptr);
      EXPECT_EQ(LocalFree(bitsHandle), nullptr);
    }
  }
  ReleaseGuardedBytes(&guarded);
}

// Sprites are 8 pixels wide for every 24-byte block; 4095 blocks make the
// widest width a 16-bit field holds (32760). A file of more blocks is no
// sprite at all.
TEST_F(DamagedInput, SpritesAtTheWidestWidth) {
  ASSERT_TRUE(Load(kLevelsSprites));
  struct Case {
    int blocks;
    bool recognised;
  } cases[] = {{4095, true}, {4096, false}, {4100, false}};
  for (const Case& c : cases) {
    const int width = c.blocks * 8;
    SCOPED_TRACE(std::to_string(c.blocks) + " blocks");
    Bytes levels = PatternLevels(width, 8, 4, 41);
    Bytes transparent = PatternLevels(width, 8, 2, 42);
    const Bytes file = BuildSprite(width, levels, transparent);
    ASSERT_EQ(file.size(), static_cast<size_t>(c.blocks) * 24);
    const std::string path = Write("wide.psp", file);

    Bytes head(file.begin(), file.begin() + 2048);
    EXPECT_EQ(plugin.isSupported(path.c_str(), reinterpret_cast<uintptr_t>(head.data())),
              c.recognised ? 1 : 0);
    EXPECT_EQ(plugin.isSupported(path.c_str(), 1), c.recognised ? 1 : 0);
    ImageInfoBlock info = {};
    EXPECT_EQ(plugin.getPictureInfo(path.c_str(), 0, 0, &info), c.recognised ? 0 : 2);
    DibCopy copy;
    const int result = PictureFromFile(path, &copy);
    if (!c.recognised) {
      EXPECT_EQ(result, 2);
      continue;
    }
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, 8);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(
        FirstDifference(ExpectedSpriteIndices(width, levels, transparent, false), copy.pixels, width, 8), "");
  }
}

}  // namespace
