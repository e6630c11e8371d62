// The library's exported functions called from eight threads at once, over
// the POSIX platform layer: every answer must be the one the same call gives
// alone, settings applied meanwhile must hold for every later call, and
// nothing may be left allocated or open. The native stage runs this under
// ThreadSanitizer, which also reports any unguarded use of shared state.
#include "tests/fixtures/concurrent_calls.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "settings/plugin_settings.h"
#include "tests/unit/test_support.h"

namespace {

const int kThreads = 8;
const int kCallsPerThread = 300;

uint32_t Little32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Natively a block is its own address, and the pixel block's size follows
// from the header's width and height.
bool TakeNativeBlocks(BlockHandle info, BlockHandle bits, Bytes* out) {
  if (info == nullptr || bits == nullptr) return false;
  const uint8_t* header = static_cast<const uint8_t*>(PlatformLockBlock(info));
  const uint8_t* pixels = static_cast<const uint8_t*>(PlatformLockBlock(bits));
  const uint64_t pixelCount = static_cast<uint64_t>(Little32(header + 4)) * Little32(header + 8);
  AppendBytes(out, header, kBitmapInfoBlockSize);
  AppendBytes(out, pixels, static_cast<size_t>(pixelCount));
  PlatformUnlockBlock(info);
  PlatformUnlockBlock(bits);
  PlatformFreeBlock(info);
  PlatformFreeBlock(bits);
  return true;
}

const PluginEntries kNativeEntries = {GetPluginInfo, IsSupported, GetPictureInfo, GetPicture,      nullptr,
                                      nullptr,       nullptr,     nullptr,        TakeNativeBlocks};

const PluginSettingsRecord kAllSupports = {true, kDefaultTransparentColor, true, true};

class ConcurrentCallsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    ApplyPluginSettings(kAllSupports);
    pictures = ConcurrentMixPictures();
    for (MixPicture& picture : pictures) picture.path = WriteTempFile(picture.name, picture.bytes);
    calls = ConcurrentMixCalls(pictures, false);
    // An unmasked and a masked picture leave palette entry 4 cleared and set.
    for (const MixCall& call : calls) {
      if (call.kind == kCallInfoFromMemory &&
          (call.picture->name == "small.pgd" || call.picture->name == "masked.pgd"))
        primers.push_back(call);
    }
    ASSERT_EQ(primers.size(), 2u);
  }

  void Report(const char* what, const ConcurrentReport& report) {
    printf("%s: %llu calls on %d threads in %.2f s, %llu unlike alone\n", what,
           static_cast<unsigned long long>(report.calls), kThreads, report.seconds,
           static_cast<unsigned long long>(report.mismatches));
    for (const std::string& example : report.examples) ADD_FAILURE() << example;
  }

  std::vector<MixPicture> pictures;
  std::vector<MixCall> calls;
  std::vector<MixCall> primers;
};

TEST_F(ConcurrentCallsTest, EveryCallAnswersAsAlone) {
  const std::vector<std::vector<CallOutcome>> alone = OutcomesAlone(kNativeEntries, calls, primers);
  const ConcurrentReport report = RunConcurrently(kNativeEntries, calls, alone, kThreads, kCallsPerThread);
  Report("concurrent calls", report);
  EXPECT_EQ(report.mismatches, 0u);
  EXPECT_GE(report.calls, static_cast<uint64_t>(kThreads) * kCallsPerThread);
  EXPECT_EQ(PlatformOpenFiles(), 0);
}

TEST_F(ConcurrentCallsTest, SettingsAppliedMidwayHoldForEveryLaterCall) {
  // Levels as stored, another colour, icons off: every kind answers otherwise.
  const PluginSettingsRecord changed = {false, 0x00C08040u, false, true};
  ApplyPluginSettings(changed);
  const std::vector<std::vector<CallOutcome>> after = OutcomesAlone(kNativeEntries, calls, primers);
  ApplyPluginSettings(kAllSupports);
  const std::vector<std::vector<CallOutcome>> before = OutcomesAlone(kNativeEntries, calls, primers);
  const SettingsChange change = {[&] { ApplyPluginSettings(changed); }, &after};
  const ConcurrentReport report =
      RunConcurrently(kNativeEntries, calls, before, kThreads, kCallsPerThread, &change);
  Report("concurrent calls with a settings change", report);
  EXPECT_EQ(report.mismatches, 0u);
  EXPECT_GE(report.callsAfterChange, static_cast<uint64_t>(kThreads) * 20);
}

}  // namespace
