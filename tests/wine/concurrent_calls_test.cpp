// The real plug-in called from eight threads at once, as hosts that decode
// thumbnails on several threads do: every exported function, narrow and
// wide, for every kind of picture from files and from memory, with and
// without progress. Every answer must be byte for byte the one the same call
// gives alone, the settings the dialog's OK applies meanwhile must hold for
// every later call, and no heap block or handle may be left behind.
#include "tests/fixtures/concurrent_calls.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include "settings/plugin_settings.h"
#include "tests/wine/dialog_driver.h"
#include "tests/wine/heap_census.h"
#include "tests/wine/plugin_fixture.h"

namespace {

const int kThreads = 8;
const int kCallsPerThread = 300;
const DWORD kAllSupports = kLevelsInvert | kLevelsIcons | kLevelsSprites;
const int64_t kStoredColor = 0x00123456;

// The host's side: both blocks copied (with their flags) and freed.
bool TakeLocalBlocks(BlockHandle info, BlockHandle bits, Bytes* out) {
  DibCopy copy;
  if (!TakeBlocks(static_cast<HLOCAL>(info), static_cast<HLOCAL>(bits), &copy)) return false;
  AppendBytes(out, &copy.infoFlags, sizeof copy.infoFlags);
  AppendBytes(out, &copy.bitsFlags, sizeof copy.bitsFlags);
  out->insert(out->end(), copy.info.begin(), copy.info.end());
  out->insert(out->end(), copy.pixels.begin(), copy.pixels.end());
  return true;
}

class ConcurrentCalls : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    pictures = ConcurrentMixPictures();
    for (MixPicture& picture : pictures) {
      picture.path = Write(picture.name, picture.bytes);
      ASSERT_FALSE(picture.path.empty()) << picture.name;
      picture.widePath = WidenAscii(picture.path);
    }
    calls = ConcurrentMixCalls(pictures, true);
    // An unmasked and a masked picture leave palette entry 4 cleared and set.
    for (const MixCall& call : calls) {
      const std::string& name = call.picture != nullptr ? call.picture->name : "";
      if (call.kind == kCallInfoFromMemory && !call.wide && (name == "small.pgd" || name == "masked.pgd"))
        primers.push_back(call);
    }
    ASSERT_EQ(primers.size(), 2u);
  }

  testing::AssertionResult LoadWithEntries(DWORD levels, int64_t color) {
    testing::AssertionResult loaded = Load(levels, color);
    if (!loaded) return loaded;
    entries.getPluginInfo = plugin.getPluginInfo;
    entries.isSupported = plugin.isSupported;
    entries.getPictureInfo = plugin.getPictureInfo;
    entries.getPicture = plugin.getPicture;
    entries.getPluginInfoW = FindExport<PluginInfoWideEntry>(plugin.module, "GetPluginInfoW");
    entries.isSupportedW = FindExport<IsSupportedWideEntry>(plugin.module, "IsSupportedW");
    entries.getPictureInfoW = FindExport<PictureInfoWideEntry>(plugin.module, "GetPictureInfoW");
    entries.getPictureW = FindExport<PictureWideEntry>(plugin.module, "GetPictureW");
    entries.takeBlocks = TakeLocalBlocks;
    if (entries.getPluginInfoW == nullptr || entries.isSupportedW == nullptr ||
        entries.getPictureInfoW == nullptr || entries.getPictureW == nullptr)
      return testing::AssertionFailure() << "a wide entry point is missing";
    return testing::AssertionSuccess();
  }

  void Report(const char* what, const ConcurrentReport& report) {
    printf("%s: %llu calls on %d threads in %.2f s (%d-bit), %llu unlike alone\n", what,
           static_cast<unsigned long long>(report.calls), kThreads, report.seconds,
           static_cast<int>(sizeof(void*) * 8), static_cast<unsigned long long>(report.mismatches));
    for (const std::string& example : report.examples) ADD_FAILURE() << example;
  }

  std::vector<MixPicture> pictures;
  std::vector<MixCall> calls;
  std::vector<MixCall> primers;
  PluginEntries entries = {};
};

TEST_F(ConcurrentCalls, EveryCallFromEightThreadsAnswersAsAloneAndLeavesNothing) {
  ASSERT_TRUE(LoadWithEntries(kAllSupports, kStoredColor));
  const std::vector<std::vector<CallOutcome>> alone = OutcomesAlone(entries, calls, primers);
  // Whatever the threads set up once (in Wine and in the runtime) is set up now.
  RunConcurrently(entries, calls, alone, kThreads, 4);

  const HeapCensus heapBefore = CountProcessHeap();
  DWORD handlesBefore = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesBefore));
  const ConcurrentReport report = RunConcurrently(entries, calls, alone, kThreads, kCallsPerThread);
  const HeapCensus heapAfter = CountProcessHeap();
  DWORD handlesAfter = 0;
  ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &handlesAfter));

  Report("concurrent calls", report);
  EXPECT_EQ(report.mismatches, 0u);
  EXPECT_GE(report.calls, static_cast<uint64_t>(kThreads) * kCallsPerThread);
  EXPECT_EQ(heapAfter.blocks, heapBefore.blocks);
  EXPECT_EQ(heapAfter.bytes, heapBefore.bytes);
  EXPECT_EQ(handlesAfter, handlesBefore);
}

TEST_F(ConcurrentCalls, SettingsTheDialogAppliesMidwayHoldForEveryLaterCall) {
  // The user switches the inversion and the icons off and picks another
  // colour: every kind answers otherwise afterwards. (ToColorref's swap also
  // turns the COLORREF into the stored order.)
  const DWORD changedLevels = kLevelsSprites;
  const COLORREF changedColor = RGB(200, 40, 10);
  ASSERT_TRUE(LoadWithEntries(changedLevels, ToColorref(changedColor)));
  const std::vector<std::vector<CallOutcome>> after = OutcomesAlone(entries, calls, primers);
  ASSERT_TRUE(LoadWithEntries(kAllSupports, kStoredColor));
  const std::vector<std::vector<CallOutcome>> before = OutcomesAlone(entries, calls, primers);

  DialogRun dialog = {};
  auto changeInTheDialog = [&] {
    dialog = RunSettingsDialog(plugin, nullptr, [&](DialogUser& user) {
      PickColor(user, changedColor);
      ClickCheckBox(user, kInvertBox);
      ClickCheckBox(user, kIconBox);
      PressButton(user, IDOK);
    });
  };
  const SettingsChange change = {changeInTheDialog, &after};
  const ConcurrentReport report = RunConcurrently(entries, calls, before, kThreads, kCallsPerThread, &change);
  Report("concurrent calls with the settings dialog's OK", report);
  EXPECT_EQ(dialog.result, 0);
  EXPECT_TRUE(dialog.problems.empty()) << dialog.problems.front();
  EXPECT_EQ(report.mismatches, 0u);
  EXPECT_GE(report.callsAfterChange, static_cast<uint64_t>(kThreads) * 20);
}

}  // namespace
