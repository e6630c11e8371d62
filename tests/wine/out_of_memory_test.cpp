// Result 4 from the real plug-in: with the address space reserved in large
// pieces, the pixel block of the largest picture a header can declare cannot
// be had. Nothing may be left behind: no live handle, no heap block, no
// committed memory, and the next picture opens as usual.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "tests/wine/expected_dib.h"
#include "tests/wine/heap_census.h"
#include "tests/wine/plugin_fixture.h"

namespace {

const int kWidth = 32760;  // the widest multiple of 8 a 16-bit field holds
const int kHeight = 32767;
const uint64_t kPixelBlock = static_cast<uint64_t>(kWidth) * kHeight;
const SIZE_T kSmallestReservation = SIZE_T(16) << 20;

// Reserves every free piece of at least kSmallestReservation bytes. Smaller
// holes stay free for the heap's own small needs.
std::vector<void*> ReserveAddressSpace() {
  std::vector<void*> reserved;
  reserved.reserve(4096);  // no allocation while reserving
  // A 64-bit process has terabytes to fill; the halving starts high enough
  // to do it in a few hundred pieces.
  const SIZE_T largest = SIZE_T(1) << (sizeof(void*) == 8 ? 40 : 30);
  for (SIZE_T chunk = largest; chunk >= kSmallestReservation; chunk /= 2) {
    while (reserved.size() < reserved.capacity()) {
      void* piece = VirtualAlloc(nullptr, chunk, MEM_RESERVE, PAGE_NOACCESS);
      if (piece == nullptr) break;
      reserved.push_back(piece);
    }
  }
  return reserved;
}

void ReleaseAddressSpace(std::vector<void*>* reserved) {
  for (void* piece : *reserved) VirtualFree(piece, 0, MEM_RELEASE);
  reserved->clear();
}

struct AddressSpace {
  uint64_t largestFree;
  uint64_t committedPrivate;
};

AddressSpace SurveyAddressSpace() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  AddressSpace survey = {0, 0};
  const uint8_t* at = static_cast<const uint8_t*>(system.lpMinimumApplicationAddress);
  const uint8_t* end = static_cast<const uint8_t*>(system.lpMaximumApplicationAddress);
  MEMORY_BASIC_INFORMATION region;
  while (at < end && VirtualQuery(at, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_FREE && region.RegionSize > survey.largestFree)
      survey.largestFree = region.RegionSize;
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
      survey.committedPrivate += region.RegionSize;
    at = static_cast<const uint8_t*>(region.BaseAddress) + region.RegionSize;
  }
  return survey;
}

class OutOfMemory : public PluginTest {};

TEST_F(OutOfMemory, HugePictureGivesFourAndLeavesNothingBehind) {
  ASSERT_TRUE(Load(kLevelsInvert));
  PgdFields fields;
  fields.width = kWidth;
  fields.height = kHeight;
  const Bytes huge = BuildPgdBytes(fields, Bytes());  // its size field says 20, as the file is
  const std::string hugePath = Write("huge.pgd", huge);
  const Bytes levels = PatternLevels(64, 8);
  const Bytes small = BuildPgd2(64, 8, levels);
  DibCopy copy;
  ASSERT_EQ(PictureFromMemory(small, &copy), 0);  // whatever is set up once is set up now

  const HeapCensus heapBefore = CountProcessHeap();
  const AddressSpace before = SurveyAddressSpace();
  std::vector<void*> reserved = ReserveAddressSpace();
  const AddressSpace starved = SurveyAddressSpace();
  HLOCAL memoryInfo = nullptr, memoryBits = nullptr, fileInfo = nullptr, fileBits = nullptr;
  ProgressLog log;
  const int fromMemory = plugin.getPicture(reinterpret_cast<const char*>(huge.data()), 20, 1, &memoryInfo,
                                           &memoryBits, RecordProgress, reinterpret_cast<intptr_t>(&log));
  const int fromFile = plugin.getPicture(hugePath.c_str(), 0, 0, &fileInfo, &fileBits, RecordProgress,
                                         reinterpret_cast<intptr_t>(&log));
  ReleaseAddressSpace(&reserved);
  const HeapCensus heapAfter = CountProcessHeap();
  const AddressSpace after = SurveyAddressSpace();

  ASSERT_LT(starved.largestFree, kPixelBlock) << "the address space could not be filled";
  EXPECT_EQ(fromMemory, 4);
  EXPECT_EQ(fromFile, 4);
  EXPECT_EQ(memoryInfo, nullptr);
  EXPECT_EQ(memoryBits, nullptr);
  EXPECT_EQ(fileInfo, nullptr);
  EXPECT_EQ(fileBits, nullptr);
  EXPECT_TRUE(log.calls.empty());
  // The BITMAPINFO block, allocated before the pixel block failed, is gone.
  EXPECT_EQ(heapAfter.blocks, heapBefore.blocks);
  EXPECT_EQ(heapAfter.bytes, heapBefore.bytes);
  EXPECT_LT(after.committedPrivate, before.committedPrivate + (SIZE_T(16) << 20));

  ASSERT_EQ(PictureFromMemory(small, &copy), 0);
  EXPECT_EQ(FirstDifference(ExpectedIndices(64, 8, levels, true), copy.pixels, 64, 8), "");
}

}  // namespace
