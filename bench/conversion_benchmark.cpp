// The conversion of 4096 x 4096 PGD pictures from memory, through each row
// path this processor runs, beside a memset of a block of the same size
// (16 MiB), all in one run. Each reports output bytes per second, and each
// conversion its time over that of a memset of its own block; the
// conversion aims to take no more than twice the memset's time.
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/benchmark_cases.h"
#include "formats/row_conversion.h"
#include "host/plugin_api.h"
#include "platform/platform.h"
#include "settings/plugin_settings.h"

namespace {

void Memset16MiB(benchmark::State& state) {
  std::vector<uint8_t> block(kBenchOutputBytes, 1);  // touched before timing
  uint8_t value = 0;
  for (auto _ : state) {
    memset(block.data(), value++, block.size());
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBenchOutputBytes);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// ConvertPicture alone, each time after a memset of the same block (not
// timed as the conversion's), so that both find the block as the other left
// it and see the same state of a busy machine. "x_memset" is the median
// conversion's time over the median memset's.
void Convert(benchmark::State& state, int picture, RowPath path) {
  const BenchPicture& bench = BenchPictureAt(picture);
  std::vector<uint8_t> pixels(kBenchOutputBytes, 1);
  std::vector<double> memsets;
  std::vector<double> conversions;
  UseRowPath(path);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    memset(pixels.data(), 0x55, pixels.size());
    benchmark::ClobberMemory();
    const auto between = std::chrono::steady_clock::now();
    ConvertBenchPicture(bench, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
    const auto end = std::chrono::steady_clock::now();
    memsets.push_back(std::chrono::duration<double>(between - start).count());
    conversions.push_back(std::chrono::duration<double>(end - between).count());
    state.SetIterationTime(conversions.back());
  }
  UseRowPath(BestRowPath());
  state.SetBytesProcessed(state.iterations() * kBenchOutputBytes);
  if (!memsets.empty()) state.counters["x_memset"] = Median(conversions) / Median(memsets);
}

int DRAVELLO_CALL KeepGoing(int, int, intptr_t) { return 0; }

// The whole GetPicture from memory with the best path: recognition, fresh
// zero-filled blocks (whose first touch the conversion pays for), progress
// after every row.
void GetPictureFromMemory(benchmark::State& state, int picture) {
  const Bytes& file = BenchPictureAt(picture).file;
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
  state.SetBytesProcessed(state.iterations() * kBenchOutputBytes);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Memset16MiB", Memset16MiB)->Unit(benchmark::kMillisecond);
  for (int picture = 0; picture < kBenchPictureCount; ++picture) {
    for (int path = kTableRows; path < kRowPathCount; ++path) {
      const RowPath rowPath = static_cast<RowPath>(path);
      if (!RowPathSupported(rowPath)) continue;
      const std::string name =
          std::string("Convert") + BenchPictureAt(picture).name + "/" + RowPathName(rowPath);
      benchmark::RegisterBenchmark(name.c_str(), Convert, picture, rowPath)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (int picture = 0; picture < 3; ++picture) {
    const std::string name = std::string("GetPicture") + BenchPictureAt(picture).name;
    benchmark::RegisterBenchmark(name.c_str(), GetPictureFromMemory, picture)->Unit(benchmark::kMillisecond);
  }
  for (int path = kTableRows; path < kRowPathCount; ++path) {
    if (!RowPathSupported(static_cast<RowPath>(path))) {
      printf("%s rows: this processor lacks them, skipped\n", RowPathName(static_cast<RowPath>(path)));
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
