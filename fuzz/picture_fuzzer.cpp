// libFuzzer target over recognition and conversion. Each input is written to
// a file and also handed over in memory, and goes through IsSupported,
// GetPictureInfo and GetPicture both ways, in memory once through each row
// path (tables, SSE2, AVX2) the processor runs; and through the decoding
// layer's own calls, in both row orders, once through each row path. Every answer is compared with a
// plain model of the formats, every block handed over is checked and freed,
// the input in memory must come back unchanged, and no block, buffer or file
// may be left over afterwards. The sanitizers catch any read or write outside what
// the library was given or allocated.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "formats/module_records.h"
#include "formats/row_conversion.h"
#include "fuzz/delivered_blocks.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_options.h"
#include "fuzz/layer_checks.h"
#include "fuzz/reference_model.h"
#include "host/plugin_api.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "settings/plugin_settings.h"

namespace {

// Pictures with more pixels than this are not converted: their pixel block
// is made to fail, so that a header asking for a gigabyte costs no more than
// any other input. The widest rows still convert below it (32760 x 2 fits),
// and so do pictures thousands of rows high (8 x 8192).
const uint64_t kLargestConvertedPixels = 1u << 16;
// What the host's first-bytes buffer holds for IsSupported.
const size_t kHostHeadBuffer = 2048;
// A colour whose unused top byte must not reach the palette.
const PackedRgb kFuzzTransparentColor = 0xA51E5C3Au;
const intptr_t kUserData = 0x5EED1234;
// The host variables start out holding this, to see whether they were written.
BlockHandle const kUntouched = reinterpret_cast<BlockHandle>(static_cast<uintptr_t>(0x5A5A5A50u));

char filePath[256];

// One input, as a file and as memory.
struct Input {
  const uint8_t* data;  // libFuzzer's bytes, for comparing
  size_t size;
  const uint8_t* memory;    // an exactly sized heap copy handed to the library
  const uint8_t* hostHead;  // the first bytes padded to the host's 2 KB buffer
};

struct ProgressWatch {
  int calls;
  int denom;
  int stopRow;
  int stopAnswer;  // 0: never stops
} watch;

int DRAVELLO_CALL WatchProgress(int num, int denom, intptr_t userData) {
  FUZZ_CHECK(num == watch.calls);
  FUZZ_CHECK(denom == watch.denom);
  FUZZ_CHECK(userData == kUserData);
  ++watch.calls;
  return num == watch.stopRow ? watch.stopAnswer : 0;
}

void RemoveFile() { unlink(filePath); }

void WriteInputFile(const uint8_t* data, size_t size) {
  // Overwritten in place and then cut to length: emptying a file first
  // makes some file systems flush it on every close.
  int fd = open(filePath, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0);
  size_t written = 0;
  while (written < size) {
    ssize_t n = pwrite(fd, data + written, size - written, static_cast<off_t>(written));
    FUZZ_CHECK(n > 0);
    written += static_cast<size_t>(n);
  }
  FUZZ_CHECK(ftruncate(fd, static_cast<off_t>(size)) == 0);
  FUZZ_CHECK(close(fd) == 0);
}

void ApplySettings(const FuzzOptions& options) {
  PluginSettings.invertLevels = options.invertLevels;
  PluginSettings.iconSupport = options.iconSupport;
  PluginSettings.spriteSupport = options.spriteSupport;
  PluginSettings.transparentColor = kFuzzTransparentColor;
}

void CheckIsSupported(const Input& input) {
  const int before = PlatformLiveAllocations();
  const int filesBefore = PlatformOpenFiles();
  // A value below 0x10000 is a file handle: the file is examined by name.
  RecognitionInput byName = {input.data, input.size, true, true, input.size};
  const int expectByName = ExpectedRecognition(byName, PluginSettings).recognised ? 1 : 0;
  FUZZ_CHECK(IsSupported(filePath, 7) == expectByName);
  // Otherwise it is the address of the first bytes; the size still comes
  // from the named file.
  RecognitionInput byHead = {input.hostHead, kHostHeadBuffer, false, true, input.size};
  const int expectByHead = ExpectedRecognition(byHead, PluginSettings).recognised ? 1 : 0;
  FUZZ_CHECK(IsSupported(filePath, reinterpret_cast<uintptr_t>(input.hostHead)) == expectByHead);
  FUZZ_CHECK(PlatformLiveAllocations() == before);
  FUZZ_CHECK(PlatformOpenFiles() == filesBefore);
}

void CheckPictureInfo(const char* buf, intptr_t len, uint32_t flag, const ExpectedPicture& expected) {
  const int before = PlatformLiveAllocations();
  const int filesBefore = PlatformOpenFiles();
  ImageInfoBlock info;
  memset(&info, 0xCD, sizeof info);
  const int result = GetPictureInfo(buf, len, flag, &info);
  FUZZ_CHECK(PlatformLiveAllocations() == before);
  FUZZ_CHECK(PlatformOpenFiles() == filesBefore);
  if (!expected.recognised) {
    FUZZ_CHECK(result == kResultNotRecognised);
    ImageInfoBlock untouched;
    memset(&untouched, 0xCD, sizeof untouched);
    FUZZ_CHECK(memcmp(&info, &untouched, sizeof info) == 0);
    return;
  }
  FUZZ_CHECK(result == kResultSuccess);
  FUZZ_CHECK(info.left == 0 && info.top == 0);
  FUZZ_CHECK(info.width == expected.width && info.height == expected.height);
  FUZZ_CHECK(info.xDensity == 0 && info.yDensity == 0);
  FUZZ_CHECK(info.colorDepth == 8);
  FUZZ_CHECK(info.textInfo == nullptr);
}

// The result GetPicture must give, checking its steps in their order:
// recognition, the two blocks, the file's data, the file buffer, and then
// the host's answers row by row.
int ExpectedResult(const ExpectedPicture& expected, bool fromFile, int failAfter, int opensAllowed,
                   const FuzzOptions& options, bool stops) {
  if (!expected.recognised || ExpectedPixelCount(expected) == 0) return kResultNotRecognised;
  if (fromFile && opensAllowed == 0) return kResultNotRecognised;
  if (failAfter == 0 || failAfter == 1) return kResultOutOfMemory;
  if (fromFile && opensAllowed == 1) return kResultCannotOpen;
  if (fromFile && failAfter == 2) return kResultOutOfMemory;
  if (stops && expected.kind != Sprite && options.stopRow < expected.height) return kResultStopped;
  return kResultSuccess;
}

void CheckGetPicture(const char* buf, intptr_t len, uint32_t flag, bool fromFile,
                     const ExpectedPicture& expected, const FuzzOptions& options, const Input& input) {
  const uint64_t pixelCount = ExpectedPixelCount(expected);
  int failAfter = options.allocationsBeforeFailure;
  if (expected.recognised && pixelCount > kLargestConvertedPixels && (failAfter < 0 || failAfter > 1)) {
    failAfter = 1;
  }
  const bool stops = options.progress == kProgressStops || options.progress == kProgressStopsOther;
  watch.calls = 0;
  watch.denom = expected.height - 1;
  watch.stopRow = stops ? options.stopRow : -1;
  watch.stopAnswer = options.progress == kProgressStops ? 1 : -1;
  ProgressProc progress = options.progress == kNoProgress ? nullptr : WatchProgress;

  // Memory input opens no file, so a failing open changes nothing there.
  const int expectedResult =
      ExpectedResult(expected, fromFile, failAfter, options.opensBeforeFailure, options, stops);
  int expectedCalls = 0;
  if (expectedResult == kResultStopped) expectedCalls = options.stopRow + 1;
  if (expectedResult == kResultSuccess && progress != nullptr && expected.kind != Sprite) {
    expectedCalls = expected.height;
  }

  const int allocationsBefore = PlatformLiveAllocations();
  const int filesBefore = PlatformOpenFiles();
  BlockHandle infoBlock = kUntouched;
  BlockHandle bitsBlock = kUntouched;
  PlatformFailAllocationsAfter(failAfter);
  PlatformFailOpensAfter(options.opensBeforeFailure);
  const int result = GetPicture(buf, len, flag, &infoBlock, &bitsBlock, progress, kUserData);
  PlatformFailAllocationsAfter(-1);
  PlatformFailOpensAfter(-1);

  FUZZ_CHECK(result == expectedResult);
  FUZZ_CHECK(watch.calls == expectedCalls);
  FUZZ_CHECK(PlatformOpenFiles() == filesBefore);
  if (fromFile && (result == kResultSuccess || result == kResultStopped)) {
    // The file buffer holds what the header declares, or less when the file
    // holds less.
    const uint64_t present = input.size > expected.dataOffset ? input.size - expected.dataOffset : 0;
    const uint64_t declared = ExpectedDataSize(expected);
    FUZZ_CHECK(PlatformLastBufferSize() == (present < declared ? present : declared));
  }
  if (result == kResultSuccess) {
    std::vector<uint8_t> pixels(static_cast<size_t>(pixelCount));
    ExpectedPixels(expected, input.data, input.size, options.invertLevels, pixels.data());
    CheckDeliveredBlocks(infoBlock, bitsBlock, expected, pixels.data(), kFuzzTransparentColor);
    PlatformFreeBlock(infoBlock);
    PlatformFreeBlock(bitsBlock);
  } else {
    // Handles the library stored are taken back; none may point at a block.
    FUZZ_CHECK(infoBlock == kUntouched || infoBlock == nullptr);
    FUZZ_CHECK(bitsBlock == kUntouched || bitsBlock == nullptr);
  }
  FUZZ_CHECK(PlatformLiveAllocations() == allocationsBefore);
}

void RunByName(const Input& input, const FuzzOptions& options) {
  RecognitionInput byName = {input.data, input.size, true, true, input.size};
  const ExpectedPicture expected = ExpectedRecognition(byName, PluginSettings);
  // The length is the host's offset within the file, which plays no part.
  CheckPictureInfo(filePath, 0, 0, expected);
  CheckGetPicture(filePath, 0, 0, true, expected, options, input);
}

void RunInMemory(const Input& input, const FuzzOptions& options) {
  const char* buf = reinterpret_cast<const char*>(input.memory);
  const intptr_t len = static_cast<intptr_t>(input.size);
  RecognitionInput inMemory = {input.memory, input.size, false, false, 0};
  const ExpectedPicture expected = ExpectedRecognition(inMemory, PluginSettings);
  CheckPictureInfo(buf, len, 1, expected);
  CheckGetPicture(buf, len, 1, false, expected, options, input);
  FUZZ_CHECK(input.size == 0 || memcmp(input.memory, input.data, input.size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = getenv("TMPDIR");
  if (folder == nullptr || folder[0] == '\0') folder = "/tmp";
  snprintf(filePath, sizeof filePath, "%s/dravello-fuzz-%d.pgd", folder, static_cast<int>(getpid()));
  atexit(RemoveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteInputFile(data, size);
  // malloc(0) still gives a block of its own, which no byte may be read from.
  uint8_t* memory = static_cast<uint8_t*>(malloc(size));
  FUZZ_CHECK(memory != nullptr);
  if (size > 0) memcpy(memory, data, size);
  uint8_t hostHead[kHostHeadBuffer] = {};
  memcpy(hostHead, data, size < kHostHeadBuffer ? size : kHostHeadBuffer);
  const Input input = {data, size, memory, hostHead};

  for (int combination = 0; combination < OptionCombinations(size); ++combination) {
    const FuzzOptions options = OptionsOf(data, size, combination);
    ApplySettings(options);
    CheckIsSupported(input);
    RunByName(input, options);
    // From memory once through every row path the processor runs; the
    // file's run above takes the path the library chose itself.
    for (int path = kTableRows; path < kRowPathCount; ++path) {
      if (UseRowPath(static_cast<RowPath>(path))) RunInMemory(input, options);
    }
    // The decoding layer directly, once through every row path too.
    for (int path = kTableRows; path < kRowPathCount; ++path) {
      if (UseRowPath(static_cast<RowPath>(path)))
        CheckDecodingLayer(memory, size, hostHead, kHostHeadBuffer, options, kFuzzTransparentColor);
    }
    UseRowPath(BestRowPath());
  }
  free(memory);
  return 0;
}
