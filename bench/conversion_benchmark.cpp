// The conversion of 4096 x 4096 PGD pictures from memory, through each row
// path this processor runs, beside a memset of a block of the same size
// (16 MiB), all in one run. Each reports output bytes per second, and each
// conversion its time over that of a memset of its own block; the
// conversion aims to take no more than 1.5 times the memset's time.
// With --bounds it also takes the conversion apart (see RegisterBounds).
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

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

// `work` on the block, each time after a memset of the same block (not
// timed as the work's), so that both find the block as the other left it
// and see the same state of a busy machine. "x_memset" is the median work's
// time over the median memset's.
template <typename Work>
void TimeInTurns(benchmark::State& state, std::vector<uint8_t>& block, Work work) {
  std::vector<double> memsets;
  std::vector<double> works;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    memset(block.data(), 0x55, block.size());
    benchmark::ClobberMemory();
    const auto between = std::chrono::steady_clock::now();
    work();
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
    const auto end = std::chrono::steady_clock::now();
    memsets.push_back(std::chrono::duration<double>(between - start).count());
    works.push_back(std::chrono::duration<double>(end - between).count());
    state.SetIterationTime(works.back());
  }
  state.SetBytesProcessed(state.iterations() * kBenchOutputBytes);
  if (!memsets.empty()) state.counters["x_memset"] = Median(works) / Median(memsets);
}

// ConvertPicturePixels alone, through `path`.
void Convert(benchmark::State& state, int picture, RowPath path) {
  const BenchPicture& bench = BenchPictureAt(picture);
  std::vector<uint8_t> pixels(kBenchOutputBytes, 1);
  UseRowPath(path);
  TimeInTurns(state, pixels, [&] { ConvertBenchPicture(bench, pixels.data()); });
  UseRowPath(BestRowPath());
}

// What bounds a conversion, each part beside the same memset taken in turn,
// through the best row path; for each picture:
// - "Rows...InCache": its rows alone, the first source row converted again
//   and again into one row of indices, which stays in the first-level cache;
// - "Rows...IntoBlock": that row converted into every row of the block: the
//   rows' work and their stores, with no source to read;
// - "Read...": the picture's pixel (and mask) bytes alone, read as the
//   conversion reads them, from the last row to the first, each fetched
//   four rows ahead, nothing written;
// - "Copy...": those reads, each 32 bytes stored as often as they make
//   indices (four times, eight for 1-bit rows) into the block in address
//   order: the memory traffic of the conversion without its work (x86 only).
struct BenchRows {
  const uint8_t* pixels;  // the first row's
  const uint8_t* mask;    // the first row's, or null
  int rowBytes;
  int depth;
};

BenchRows RowsOf(const BenchPicture& bench) {
  const uint8_t* data = bench.file.data() + kPgdHeaderSize;
  const int rowBytes = kBenchSide * bench.depth / 8;
  return {data, bench.masked ? data + static_cast<size_t>(rowBytes) * kBenchSide : nullptr, rowBytes,
          bench.depth};
}

void ConvertRow(const RowConverters& converters, const BenchRows& rows, int r, uint8_t* out) {
  const uint8_t* row = rows.pixels + static_cast<size_t>(r) * rows.rowBytes;
  if (rows.depth == 1) {
    converters.oneBit(row, rows.rowBytes, 0xFF, out);
  } else if (rows.mask != nullptr) {
    converters.masked(row, rows.mask + static_cast<size_t>(r) * rows.rowBytes / 2, rows.rowBytes, 0xFF, out);
  } else {
    converters.twoBit(row, rows.rowBytes, 0xFF, out);
  }
}

void RowsInCache(benchmark::State& state, int picture) {
  const BenchRows rows = RowsOf(BenchPictureAt(picture));
  std::vector<uint8_t> pixels(kBenchOutputBytes, 1);
  std::vector<uint8_t> row(kBenchSide);
  const RowConverters& converters = ChosenRows();
  TimeInTurns(state, pixels, [&] {
    for (int r = 0; r < kBenchSide; ++r) {
      ConvertRow(converters, rows, 0, row.data());
      benchmark::ClobberMemory();
    }
  });
}

void RowsIntoBlock(benchmark::State& state, int picture) {
  const BenchRows rows = RowsOf(BenchPictureAt(picture));
  std::vector<uint8_t> pixels(kBenchOutputBytes, 1);
  const RowConverters& converters = ChosenRows();
  TimeInTurns(state, pixels, [&] {
    for (int r = 0; r < kBenchSide; ++r)
      ConvertRow(converters, rows, 0, pixels.data() + static_cast<size_t>(r) * kBenchSide);
  });
}

#if defined(__i386__) || defined(__x86_64__)

const int kRowsAheadInBench = 4;  // as the conversion fetches

void FetchRowAhead(const uint8_t* bytes, int count) {
  for (int at = 0; at < count; at += 64) _mm_prefetch(reinterpret_cast<const char*>(bytes + at), _MM_HINT_T1);
}

// The reads of the conversion; with `store`, each 32 bytes read stored as
// often as they make indices, at the place of those indices. A digest of the
// bytes read, so that reading alone is not left out.
__attribute__((target("avx2"))) uint64_t ReadAsConverted(const BenchRows& rows, uint8_t* out, bool store) {
  const int ahead = kRowsAheadInBench;
  const int outPerByte = 8 / rows.depth;
  __m256i all = _mm256_setzero_si256();
  for (int done = 0; done < kBenchSide; ++done) {
    const int r = kBenchSide - 1 - done;
    const uint8_t* row = rows.pixels + static_cast<size_t>(r) * rows.rowBytes;
    const uint8_t* mask =
        rows.mask != nullptr ? rows.mask + static_cast<size_t>(r) * rows.rowBytes / 2 : nullptr;
    if (r >= ahead) {
      FetchRowAhead(row - ahead * rows.rowBytes, rows.rowBytes);
      if (mask != nullptr) FetchRowAhead(mask - ahead * rows.rowBytes / 2, rows.rowBytes / 2);
    }
    uint8_t* target = out + static_cast<size_t>(done) * kBenchSide;
    for (int n = 0; n < rows.rowBytes; n += 32) {
      __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + n));
      if (mask != nullptr)
        bytes = _mm256_xor_si256(bytes, _mm256_broadcastsi128_si256(
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + n / 2))));
      if (store) {
        uint8_t* to = target + static_cast<size_t>(n) * outPerByte;
        for (int k = 0; k < outPerByte; ++k)
          _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32 * k), bytes);
      } else {
        all = _mm256_xor_si256(all, bytes);
      }
    }
  }
  return static_cast<uint64_t>(_mm256_extract_epi64(all, 0));
}

void ReadSource(benchmark::State& state, int picture) {
  const BenchRows rows = RowsOf(BenchPictureAt(picture));
  std::vector<uint8_t> pixels(kBenchOutputBytes, 1);
  TimeInTurns(state, pixels, [&] { benchmark::DoNotOptimize(ReadAsConverted(rows, pixels.data(), false)); });
}

void CopySource(benchmark::State& state, int picture) {
  const BenchRows rows = RowsOf(BenchPictureAt(picture));
  std::vector<uint8_t> pixels(kBenchOutputBytes, 1);
  TimeInTurns(state, pixels, [&] { ReadAsConverted(rows, pixels.data(), true); });
}

#endif

void RegisterBounds() {
  for (int picture = 0; picture < kBenchPictureCount; ++picture) {
    const std::string name = BenchPictureAt(picture).name;
    benchmark::RegisterBenchmark(("Rows" + name + "InCache").c_str(), RowsInCache, picture)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Rows" + name + "IntoBlock").c_str(), RowsIntoBlock, picture)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
#if defined(__i386__) || defined(__x86_64__)
    if (!RowPathSupported(kAvx2Rows)) continue;
    benchmark::RegisterBenchmark(("Read" + name).c_str(), ReadSource, picture)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Copy" + name).c_str(), CopySource, picture)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
#endif
  }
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
  // Our own flag, taken out before the benchmark library sees the rest.
  bool bounds = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--bounds") == 0) {
      bounds = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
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
  if (bounds) RegisterBounds();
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
