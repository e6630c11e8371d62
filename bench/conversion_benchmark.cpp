// The conversion of a 4096 x 4096 masked 2-bit picture and a 1-bit one from
// memory, beside a memset of a block of the same size (16 MiB), all in one
// run. Each reports output bytes per second; the conversion aims to take no
// more than twice the memset's time.
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "formats/convert_picture.h"
#include "formats/image_kind.h"
#include "host/plugin_api.h"
#include "platform/platform.h"
#include "settings/plugin_settings.h"
#include "tests/fixtures/picture_builders.h"

namespace {

const int kSide = 4096;
const int64_t kOutputBytes = int64_t(kSide) * kSide;  // 16 MiB

const Bytes& MaskedPicture() {
  static const Bytes picture = [] {
    const Bytes shown = PatternLevels(kSide, kSide, 2, 2);
    return BuildPgd2(kSide, kSide, PatternLevels(kSide, kSide, 4, 1), &shown);
  }();
  return picture;
}

const Bytes& OneBitPicture() {
  static const Bytes picture = BuildPgd1(kSide, kSide, PatternLevels(kSide, kSide, 2, 3));
  return picture;
}

void Memset16MiB(benchmark::State& state) {
  std::vector<uint8_t> block(kOutputBytes, 1);  // touched before timing
  uint8_t value = 0;
  for (auto _ : state) {
    memset(block.data(), value++, block.size());
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kOutputBytes);
}

// ConvertPicture alone, into a pixel block that is already touched, as the
// memset's block is.
void Convert(benchmark::State& state, const Bytes& file, int depth, bool masked) {
  const PictureLayout layout = {Pgd, depth, masked, kSide, kSide};
  const SourceBytes source = {file.data() + kPgdHeaderSize, file.size() - kPgdHeaderSize};
  std::vector<uint8_t> pixels(kOutputBytes, 1);
  for (auto _ : state) {
    ConvertPicture(layout, source, true, pixels.data(), nullptr, 0);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kOutputBytes);
}

void ConvertMasked2Bit4096(benchmark::State& state) { Convert(state, MaskedPicture(), 2, true); }
void ConvertOneBit4096(benchmark::State& state) { Convert(state, OneBitPicture(), 1, false); }

int DRAVELLO_CALL KeepGoing(int, int, intptr_t) { return 0; }

// The whole GetPicture from memory: recognition, fresh zero-filled blocks
// (whose first touch the conversion pays for), progress after every row.
void GetPictureFromMemory(benchmark::State& state, const Bytes& file) {
  ResetPluginSettings();
  for (auto _ : state) {
    BlockHandle info = nullptr;
    BlockHandle bits = nullptr;
    const int result = GetPicture(reinterpret_cast<const char*>(file.data()),
                                  static_cast<intptr_t>(file.size()), 1, &info, &bits, KeepGoing, 0);
    if (result != kResultSuccess) {
      state.SkipWithError("GetPicture failed");
      break;
    }
    benchmark::DoNotOptimize(bits);
    PlatformFreeBlock(info);
    PlatformFreeBlock(bits);
  }
  state.SetBytesProcessed(state.iterations() * kOutputBytes);
}

void GetPictureMasked2Bit4096(benchmark::State& state) { GetPictureFromMemory(state, MaskedPicture()); }
void GetPictureOneBit4096(benchmark::State& state) { GetPictureFromMemory(state, OneBitPicture()); }

BENCHMARK(Memset16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertMasked2Bit4096)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertOneBit4096)->Unit(benchmark::kMillisecond);
BENCHMARK(GetPictureMasked2Bit4096)->Unit(benchmark::kMillisecond);
BENCHMARK(GetPictureOneBit4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
