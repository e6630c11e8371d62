// The way back, in one run: LZSS and zlib encoding of a 1 MiB picture-like
// entry (input bytes per second, and the stream's size beside zlib level 9
// with a 32 KiB window and the tests' greedy LZSS), and the encoding of a
// 4096 x 4096 picture beside the conversion of the same file.
#include <benchmark/benchmark.h>
#include <stdint.h>

#include <vector>

#include "formats/picture_decoder.h"
#include "formats/picture_encoder.h"
#include "packs/lzss_encode.h"
#include "packs/pack_writer.h"
#include "tests/fixtures/pack_builder.h"

namespace {

const int64_t kEntryBytes = 1 << 20;
const int kSide = 4096;

const Bytes& Original() {
  static const Bytes original = PictureLikeBytes(kEntryBytes, 77);
  return original;
}

// zlib level 9 with its largest window: the yardstick for every size.
double Zlib32KSize() {
  static const double size = [] {
    Bytes out(ZlibEncodedBound(kEntryBytes));
    uint64_t written = 0;
    EncodeZlib(Original().data(), kEntryBytes, 15, out.data(), out.size(), &written);
    return static_cast<double>(written);
  }();
  return size;
}

void ReportSize(benchmark::State& state, uint64_t size) {
  state.SetBytesProcessed(state.iterations() * kEntryBytes);
  state.counters["stream_bytes"] = static_cast<double>(size);
  state.counters["vs_zlib9_32K"] = static_cast<double>(size) / Zlib32KSize();
}

void LzssOptimal1MiB(benchmark::State& state) {
  Bytes out(LzssEncodedBound(kEntryBytes));
  uint64_t size = 0;
  for (auto _ : state) {
    if (EncodeLzss(Original().data(), kEntryBytes, out.data(), out.size(), &size) != kPackOk) {
      state.SkipWithError("LZSS failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportSize(state, size);
}

// The tests' greedy encoder (one longest match at each step, chains of 256).
void LzssGreedy1MiB(benchmark::State& state) {
  uint64_t size = 0;
  for (auto _ : state) {
    Bytes out = LzssCompress(Original());
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  ReportSize(state, size);
}

void Zlib(benchmark::State& state, int windowBits) {
  Bytes out(ZlibEncodedBound(kEntryBytes));
  uint64_t size = 0;
  for (auto _ : state) {
    if (EncodeZlib(Original().data(), kEntryBytes, windowBits, out.data(), out.size(), &size) !=
        kPackWriteOk) {
      state.SkipWithError("zlib failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportSize(state, size);
}

void Zlib1KWindow1MiB(benchmark::State& state) { Zlib(state, 10); }
void Zlib32KWindow1MiB(benchmark::State& state) { Zlib(state, 15); }

// Levels of a picture with transparent areas: runs of levels, some hidden.
const Bytes& PictureLevelsOf4096() {
  static const Bytes levels = [] {
    Bytes bytes = PictureLikeBytes(size_t(kSide) * kSide, 5);
    for (uint8_t& value : bytes) value = value % 5;
    return bytes;
  }();
  return levels;
}

PictureShape MaskedShape() { return PictureShape{Pgd, 2, true, kSide, kSide}; }

void Encode4096Masked(benchmark::State& state) {
  const PictureShape shape = MaskedShape();
  uint64_t size = 0;
  EncodedPictureSize(shape, &size);
  Bytes file(size);
  for (auto _ : state) {
    if (EncodePicture(shape, PictureLevels{PictureLevelsOf4096().data(), kSide}, file.data(), file.size(),
                      nullptr) != kEncodeOk) {
      state.SkipWithError("encoding failed");
      break;
    }
    benchmark::DoNotOptimize(file.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void Convert4096Masked(benchmark::State& state) {
  const PictureShape shape = MaskedShape();
  uint64_t size = 0;
  EncodedPictureSize(shape, &size);
  Bytes file(size);
  EncodePicture(shape, PictureLevels{PictureLevelsOf4096().data(), kSide}, file.data(), file.size(), nullptr);
  const PictureSettings settings = {0x00FF00, false, false};
  const PictureDescription picture =
      DescribePicture(file.data(), file.size(), file.size(), kSizeOfWholeInput, settings);
  Bytes pixels(PictureRowsSize(picture, kSide));
  const PictureRows rows = {pixels.data(), kSide, kRowsTopDown};
  for (auto _ : state) {
    if (ConvertPicturePixels(picture, file.data(), file.size(), false, rows, nullptr, nullptr) !=
        kPictureOk) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

}  // namespace

BENCHMARK(LzssOptimal1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(LzssGreedy1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib1KWindow1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Zlib32KWindow1MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode4096Masked)->Unit(benchmark::kMillisecond);
BENCHMARK(Convert4096Masked)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
