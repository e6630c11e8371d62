// Extraction of a 1 MiB picture-like entry from a pack in memory, LZSS and
// zlib (and a PVA block, zlib with both CRC-32s), beside a memcpy of the same
// 1 MiB, all in one run. Each reports output bytes per second; the ratio of a
// decoder's time to the memcpy's is what to watch.
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "packs/pack_reader.h"
#include "tests/fixtures/pack_builder.h"

namespace {

const int64_t kEntryBytes = 1 << 20;

const Bytes& Original() {
  static const Bytes original = PictureLikeBytes(kEntryBytes, 77);
  return original;
}

void Memcpy1MiB(benchmark::State& state) {
  std::vector<uint8_t> to(kEntryBytes, 1);  // touched before timing
  for (auto _ : state) {
    memcpy(to.data(), Original().data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kEntryBytes);
}

// The whole DecodePackEntry into a block of the entry's size: the checks,
// decoding from the stored bytes where they lie, and progress.
void Extract(benchmark::State& state, PackKind kind, PackMethod method) {
  const Bytes pack = BuildPack(kind, {{"title.pgd", Original(), method}});
  const PackSource source = MemoryPackSource(pack.data(), pack.size());
  PackTable table;
  PackEntry entry;
  PackEntrySize size;
  if (ReadPackHead(source, &table) != kPackOk || table.count != 1 ||
      (table.entries = &entry, ReadPackEntries(source, table)) != kPackOk ||
      MeasurePackEntry(source, entry, &size) != kPackOk || size.original != uint64_t(kEntryBytes)) {
    state.SkipWithError("the pack does not read");
    return;
  }
  std::vector<uint8_t> out(size.original, 1);  // touched before timing
  for (auto _ : state) {
    if (DecodePackEntry(source, entry, PackBlock{out.data(), out.size()}, PackBlock{nullptr, 0}, nullptr,
                        nullptr) != kPackOk) {
      state.SkipWithError("the entry does not extract");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kEntryBytes);
  state.counters["stored_bytes"] = static_cast<double>(entry.storedSize);
}

void ExtractLzss(benchmark::State& state) { Extract(state, PackPar, PackLzss); }
void ExtractZlib(benchmark::State& state) { Extract(state, PackPar, PackZlib); }
void ExtractPva(benchmark::State& state) { Extract(state, PackPva, PackZlib); }

BENCHMARK(Memcpy1MiB);
BENCHMARK(ExtractLzss);
BENCHMARK(ExtractZlib);
BENCHMARK(ExtractPva);

}  // namespace

BENCHMARK_MAIN();
