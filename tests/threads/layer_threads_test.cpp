// The decoding layer called from eight threads at once with no lock at all,
// as the converter and the web page may call it: every description and every
// converted row must be what the same call gives alone. The native stage
// runs this under ThreadSanitizer, which reports any state the calls share.
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "formats/picture_decoder.h"
#include "tests/fixtures/concurrent_calls.h"

namespace {

const int kThreads = 8;
const int kCallsPerThread = 100;

// One call of the layer: a picture, the settings, and how the rows are laid.
struct LayerCall {
  const MixPicture* picture;
  PictureSettings settings;
  bool invertLevels;
  PictureRowOrder order;
  int stopRow;  // -1: the row callback never stops
};

int StopAt(int done, int, void* context) { return done == *static_cast<const int*>(context) ? 1 : 0; }

// The description's bytes, the result and every row, in one record.
Bytes Outcome(const LayerCall& call) {
  const Bytes& input = call.picture->bytes;
  const PictureDescription d =
      DescribePicture(input.data(), input.size(), input.size(), kSizeOfWholeInput, call.settings);
  const int fields[7] = {d.result, d.kind, d.depth, d.masked, d.width, d.height, d.usedEntries};
  Bytes outcome;
  AppendBytes(&outcome, fields, sizeof fields);
  AppendBytes(&outcome, d.palette, sizeof d.palette);
  const uint64_t stride = static_cast<uint64_t>(d.width) + 3;
  Bytes rows(static_cast<size_t>(PictureRowsSize(d, stride)), 0xEE);
  int stopRow = call.stopRow;
  const int result = ConvertPicturePixels(d, input.data(), input.size(), call.invertLevels,
                                          {rows.data(), stride, call.order}, StopAt, &stopRow);
  outcome.push_back(static_cast<uint8_t>(result));
  outcome.insert(outcome.end(), rows.begin(), rows.end());
  return outcome;
}

std::vector<LayerCall> LayerCalls(const std::vector<MixPicture>& pictures) {
  std::vector<LayerCall> calls;
  for (const MixPicture& picture : pictures) {
    for (int variant = 0; variant < 8; ++variant) {
      const PictureSettings settings = {variant & 1 ? 0x00C08040u : 0x0000FF00u, (variant & 2) != 0,
                                        (variant & 4) != 0};
      calls.push_back({&picture, settings, (variant & 1) == 0, variant & 2 ? kRowsBottomUp : kRowsTopDown,
                       variant == 5 ? 3 : -1});
    }
  }
  return calls;
}

TEST(DecodingLayerThreads, EveryCallAnswersAsAlone) {
  const std::vector<MixPicture> pictures = ConcurrentMixPictures();
  const std::vector<LayerCall> calls = LayerCalls(pictures);
  std::vector<Bytes> alone;
  for (const LayerCall& call : calls) alone.push_back(Outcome(call));

  std::atomic<int> mismatches(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t) * 7919u + 1);
      for (int n = 0; n < kCallsPerThread; ++n) {
        const size_t which = random() % calls.size();
        if (Outcome(calls[which]) != alone[which]) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
