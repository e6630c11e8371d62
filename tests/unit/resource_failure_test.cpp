// GetPicture when memory or the file cannot be had: result 4 or 6, with
// every block, buffer and file given back.
#include <string>
#include <vector>

#include "formats/convert_picture.h"
#include "formats/module_records.h"
#include "formats/probe_image.h"
#include "host/plugin_api.h"
#include "platform/platform_testing.h"
#include "settings/plugin_settings.h"
#include "tests/unit/reference_pictures.h"
#include "tests/unit/test_support.h"

namespace {

enum InputKind { FileInput, MemoryInput };

struct SourceCase {
  std::string name;
  TestPicture picture;
  InputKind input;
  // The loops below rely on this being exact: a file takes a BITMAPINFO block, a pixel block and a
  // file buffer, while memory input needs no buffer. A conversion that allocates more fails the
  // success check, one that allocates less fails the out-of-memory check.
  int allocations;  // blocks and buffers a successful conversion takes
};

std::vector<SourceCase> SourceCases() {
  return {
      {"masked PGD file", PatternPicture("masked", Pgd, 2, true, 64, 9), FileInput, 3},
      {"1-bit PGD file", PatternPicture("onebit", Pgd, 1, false, 64, 9), FileInput, 3},
      {"icon file", PatternPicture("icon", Icon, 2, false, 32, 32), FileInput, 3},
      {"sprite file", PatternPicture("sprite", Sprite, 2, false, 40, 8), FileInput, 3},
      {"masked PGD in memory", PatternPicture("masked", Pgd, 2, true, 64, 9), MemoryInput, 2},
  };
}

class ResourceFailureTest : public PluginTest {
 protected:
  // file and path must hold the same picture, since c.input alone decides which is read. The
  // caller frees what is delivered.
  Delivered Run(const SourceCase& c, const Bytes& file, const std::string& path) {
    if (c.input == FileInput) return GetPictureFromFile(path, RecordProgress, 0);
    return GetPictureFromMemory(file.data(), static_cast<intptr_t>(file.size()), RecordProgress, 0);
  }
  // Sets both switches on every call, so nothing carries over from the previous case in a loop;
  // Pgd cases run with both off.
  void Support(const TestPicture& picture) {
    PluginSettings.iconSupport = picture.kind == Icon;
    PluginSettings.spriteSupport = picture.kind == Sprite;
  }
};

// A non-null marker that is never dereferenced. It tells a handle variable that was left alone
// from one that was set to null.
const BlockHandle kUntouched = reinterpret_cast<BlockHandle>(0x7777);

// After a failure the host's handle variables are either as they were or null,
// never a handle of a released block.
void ExpectNoDanglingHandles(const Delivered& picture) {
  EXPECT_TRUE(picture.info == kUntouched || picture.info == nullptr) << picture.info;
  EXPECT_TRUE(picture.bits == kUntouched || picture.bits == nullptr) << picture.bits;
}

// Fails each allocation in turn: with allocations at 3, succeeding runs through 0, 1 and 2, so the
// first, second and third requests fail. Each round must return to the live count taken before it.
TEST_F(ResourceFailureTest, EachAllocationThatFailsGivesFourAndLeaksNothing) {
  for (const SourceCase& c : SourceCases()) {
    SCOPED_TRACE(c.name);
    Support(c.picture);
    const Bytes file = PictureFileBytes(c.picture);
    const std::string path = WriteTempFile("picture", file);
    const int before = PlatformLiveAllocations();
    for (int succeeding = 0; succeeding < c.allocations; ++succeeding) {
      SCOPED_TRACE(testing::Message() << "allocation " << succeeding + 1 << " fails");
      PlatformFailAllocationsAfter(succeeding);
      Delivered picture;
      picture.info = picture.bits = kUntouched;
      const int result =
          c.input == FileInput
              ? GetPicture(path.c_str(), 0, kFileInput, &picture.info, &picture.bits, nullptr, 0)
              : GetPicture(reinterpret_cast<const char*>(file.data()), static_cast<intptr_t>(file.size()),
                           kMemoryInput, &picture.info, &picture.bits, nullptr, 0);
      // The limit is lifted before the checks, so that it covers GetPicture alone.
      PlatformFailAllocationsAfter(-1);
      EXPECT_EQ(result, kResultOutOfMemory);
      ExpectNoDanglingHandles(picture);
      EXPECT_EQ(PlatformLiveAllocations(), before);
      EXPECT_EQ(PlatformOpenFiles(), 0);
    }
    // With one allocation more the picture arrives: no allocation per row.
    PlatformFailAllocationsAfter(c.allocations);
    Delivered picture = Run(c, file, path);
    PlatformFailAllocationsAfter(-1);
    ASSERT_EQ(picture.result, kResultSuccess);
    // The expected block is the inverted one, so a visible level 0 is index 3 at 2 bits and 1 at 1
    // bit.
    const Bytes expected = ExpectedIndices(c.picture, true);
    EXPECT_TRUE(SamePixels(expected, picture.PixelBytes(expected.size()), c.picture.width));
    // Must come before the next case takes its baseline, and TearDown would report the blocks as
    // left allocated.
    picture.Free();
  }
}

// Lets recognition succeed and fails the next open, so the error arises after the format is known.
// That is why the result is kResultCannotOpen here and kResultNotRecognised in the test that
// follows.
TEST_F(ResourceFailureTest, AFileThatOpensForRecognitionButNotForTheDataGivesSix) {
  for (const SourceCase& c : SourceCases()) {
    if (c.input != FileInput) continue;
    SCOPED_TRACE(c.name);
    Support(c.picture);
    const std::string path = WriteTempFile("picture", PictureFileBytes(c.picture));
    const int before = PlatformLiveAllocations();
    PlatformFailOpensAfter(1);  // recognition opens the file once
    Delivered picture = GetPictureFromFile(path, RecordProgress, 0);
    PlatformFailOpensAfter(-1);
    EXPECT_EQ(picture.result, kResultCannotOpen);
    EXPECT_EQ(picture.info, nullptr);
    EXPECT_EQ(picture.bits, nullptr);
    EXPECT_EQ(PlatformLiveAllocations(), before);
    // Progress is reset only in SetUp, so this also covers the earlier cases of the loop.
    EXPECT_TRUE(progressCalls.empty());
  }
}

TEST_F(ResourceFailureTest, AFileThatCannotBeOpenedAtAllIsNotRecognised) {
  for (const SourceCase& c : SourceCases()) {
    if (c.input != FileInput) continue;
    SCOPED_TRACE(c.name);
    Support(c.picture);
    const std::string path = WriteTempFile("picture", PictureFileBytes(c.picture));
    // Stays in force for the following cases until TearDown lifts it. WriteTempFile can still
    // create their files because it calls fopen directly.
    PlatformFailOpensAfter(0);
    ImageInfoBlock info;
    EXPECT_EQ(IsSupported(path.c_str(), 0), 0);
    EXPECT_EQ(GetPictureInfo(path.c_str(), 0, kFileInput, &info), kResultNotRecognised);
    Delivered picture;
    picture.info = picture.bits = kUntouched;
    EXPECT_EQ(GetPicture(path.c_str(), 0, kFileInput, &picture.info, &picture.bits, nullptr, 0),
              kResultNotRecognised);
    // Stricter than ExpectNoDanglingHandles: when recognition fails, the handle variables must not
    // be written at all, not even with null.
    EXPECT_EQ(picture.info, kUntouched);
    EXPECT_EQ(picture.bits, kUntouched);
  }
}

TEST_F(ResourceFailureTest, MemoryInputOpensNoFile) {
  const TestPicture picture = PatternPicture("masked", Pgd, 2, true, 16, 3);
  const Bytes file = PictureFileBytes(picture);
  // With every open set to fail, a successful result shows that the conversion did not depend on
  // one.
  PlatformFailOpensAfter(0);
  Delivered delivered = GetPictureFromMemory(file.data(), static_cast<intptr_t>(file.size()));
  ASSERT_EQ(delivered.result, kResultSuccess);
  delivered.Free();
}

// 32760 x 32767 masked: 1,073,446,920 pixels and 402,542,595 data bytes,
// more than a 32-bit signed size can hold once multiplied by 3.
const int16_t kLargestWidth = 32760;
// The width is the largest multiple of 8 that fits in int16_t, and the height is the largest
// int16_t.
const int16_t kLargestHeight = 32767;
const uint64_t kLargestPixels = 1073446920u;
// 268,361,730 bytes of values plus 134,180,865 of mask.
const uint64_t kLargestMaskedData = 402542595u;

// Returns a header with no data behind it. The callers declare 20 + 402,542,595 = 402,542,615
// bytes, so the sizes can be tested without holding the picture in memory.
Bytes LargestMaskedHeader(uint32_t fileSize) {
  PgdFields fields;
  fields.depth = 2;
  fields.maskFlag = 1;
  fields.width = kLargestWidth;
  fields.height = kLargestHeight;
  fields.fileSize = fileSize;
  return BuildPgdBytes(fields, Bytes());
}

// Three times the pixel count is 3,220,340,760, beyond the 2,147,483,647 of a signed 32-bit
// integer, so a narrower product would give a wrong dataSize. ProbeImage has to run first, as the
// checks read its outcome from CurrentImage.
TEST_F(ResourceFailureTest, LargestPictureSizesAreWorkedOutInSixtyFourBits) {
  const Bytes header = LargestMaskedHeader(20 + kLargestMaskedData);
  ASSERT_EQ(ProbeImage(NoPath(), header.data(), header.size()), kRecognisedPgd);
  EXPECT_EQ(PixelBlockSize(CurrentImage.picture), kLargestPixels);
  EXPECT_EQ(CurrentImage.picture.dataSize, kLargestMaskedData);
  ImageInfoBlock info;
  // A length of 20 covers just the header; the size and format are expected from it although the
  // declared data is absent.
  ASSERT_EQ(GetPictureInfo(reinterpret_cast<const char*>(header.data()), 20, kMemoryInput, &info),
            kResultSuccess);
  EXPECT_EQ(info.width, kLargestWidth);
  EXPECT_EQ(info.height, kLargestHeight);
}

// Repeats the allocation failures at the largest size, where a result other than
// kResultOutOfMemory would point to a size that went wrong on the way to the allocator.
TEST_F(ResourceFailureTest, LargestPictureWhoseMemoryCannotBeHadGivesFour) {
  const Bytes header = LargestMaskedHeader(20 + kLargestMaskedData);
  // A file of the declared size, all of it a hole after the header.
  const std::string path = WriteSparseFile("largest", header, 20 + kLargestMaskedData);
  // succeeding counts the allocations let through before one fails. Memory input has no third case
  // because it takes no file buffer.
  struct Case {
    std::string name;
    InputKind input;
    int succeeding;
  };
  const Case cases[] = {
      {"memory, BITMAPINFO block", MemoryInput, 0}, {"memory, pixel block", MemoryInput, 1},
      {"file, BITMAPINFO block", FileInput, 0},     {"file, pixel block", FileInput, 1},
      {"file, file buffer", FileInput, 2},
  };
  const int before = PlatformLiveAllocations();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformFailAllocationsAfter(c.succeeding);
    Delivered picture;
    picture.info = picture.bits = kUntouched;
    const int result = c.input == FileInput
                           ? GetPicture(path.c_str(), 0, kFileInput, &picture.info, &picture.bits, nullptr, 0)
                           : GetPicture(reinterpret_cast<const char*>(header.data()), 20, kMemoryInput,
                                        &picture.info, &picture.bits, nullptr, 0);
    PlatformFailAllocationsAfter(-1);
    EXPECT_EQ(result, kResultOutOfMemory);
    ExpectNoDanglingHandles(picture);
    EXPECT_EQ(PlatformLiveAllocations(), before);
    EXPECT_EQ(PlatformOpenFiles(), 0);
  }
}

}  // namespace
