// The conversion benchmark of the Windows builds, built with the plug-in's
// own compiler and flags, so that what it times is the code the .spi (or
// .sph) runs. Each 4096 x 4096 picture is converted through every row path
// the processor has, nine times, each time after a memset of the same
// 16 MiB block; it prints the medians and each conversion's ratio to the
// memset's, and to that of nine memsets in a row, whose block stays warm.
// It also checks that every path gives the table path's bytes, and exits
// with 1 when one does not. Speed is reported, never judged.
//   conversion_benchmark_win.exe [--runs N]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "bench/benchmark_cases.h"
#include "formats/row_conversion.h"

namespace {

const int kRepetitions = 9;

// Called through a volatile pointer, so that the compiler keeps every memset.
void* (*volatile fillBlock)(void*, int, size_t) = memset;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double TimeOf(void (*work)(void*), void* context) {
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  work(context);
  QueryPerformanceCounter(&end);
  return Milliseconds(start, end);
}

// The memset fills the very block the conversion writes.
struct Blocks {
  const BenchPicture* picture;
  std::vector<uint8_t> pixels;
};

void FillPixels(void* context) {
  std::vector<uint8_t>& block = static_cast<Blocks*>(context)->pixels;
  fillBlock(block.data(), 0x55, block.size());
}

void ConvertIntoPixels(void* context) {
  Blocks* blocks = static_cast<Blocks*>(context);
  ConvertBenchPicture(*blocks->picture, blocks->pixels.data());
}

struct Medians {
  double memset;
  double conversion;
};

// A memset and a conversion of the same block in turn, nine times, so that
// both find the block as the other left it, and the same state of a busy
// machine.
Medians TimeInTurn(Blocks& blocks) {
  std::vector<double> memsets;
  std::vector<double> conversions;
  for (int k = 0; k < kRepetitions; ++k) {
    memsets.push_back(TimeOf(FillPixels, &blocks));
    conversions.push_back(TimeOf(ConvertIntoPixels, &blocks));
  }
  return Medians{Median(memsets), Median(conversions)};
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 1;
  if (argc == 3 && strcmp(argv[1], "--runs") == 0) runs = atoi(argv[2]);
  if (runs < 1 || (argc != 1 && argc != 3)) {
    fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
    return 2;
  }
  printf("%d-bit build, medians of %d, 16 MiB each\n", static_cast<int>(8 * sizeof(void*)), kRepetitions);
  for (int path = kTableRows; path < kRowPathCount; ++path) {
    if (!RowPathSupported(static_cast<RowPath>(path))) {
      printf("%s rows: this processor lacks them, skipped\n", RowPathName(static_cast<RowPath>(path)));
    }
  }
  // Every block is touched before it is timed.
  Blocks blocks = {nullptr, std::vector<uint8_t>(kBenchOutputBytes, 1)};
  std::vector<uint8_t> tablePixels(kBenchOutputBytes, 1);
  int status = 0;
  for (int run = 1; run <= runs; ++run) {
    // Nine memsets in a row, the block kept warm by the one before.
    std::vector<double> memsetsAlone;
    for (int k = 0; k < kRepetitions; ++k) memsetsAlone.push_back(TimeOf(FillPixels, &blocks));
    const double memsetAlone = Median(memsetsAlone);
    printf(
        "run %d: memset alone %.3f ms; conversion / memset in turn in ms = ratio [ratio to the memset "
        "alone]\n",
        run, memsetAlone);
    for (int index = 0; index < kBenchPictureCount; ++index) {
      blocks.picture = &BenchPictureAt(index);
      UseRowPath(kTableRows);
      ConvertBenchPicture(*blocks.picture, tablePixels.data());
      printf("  %-11s", blocks.picture->name);
      for (int path = kTableRows; path < kRowPathCount; ++path) {
        if (!UseRowPath(static_cast<RowPath>(path))) continue;
        const Medians medians = TimeInTurn(blocks);
        printf("  %s %.3f / %.3f = %.2f [%.2f]", RowPathName(static_cast<RowPath>(path)), medians.conversion,
               medians.memset, medians.conversion / medians.memset, medians.conversion / memsetAlone);
        if (blocks.pixels != tablePixels) {
          printf(" DIFFERS FROM THE TABLE ROWS");
          status = 1;
        }
      }
      printf("\n");
    }
  }
  UseRowPath(BestRowPath());
  return status;
}
