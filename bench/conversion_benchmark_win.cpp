// The conversion benchmark of the Windows builds, built with the plug-in's
// own compiler and flags, so that what it times is the code the .spi (or
// .sph) runs. Each 4096 x 4096 picture is converted through every row path
// the processor has, nine times, beside nine memsets of the same 16 MiB in
// the same run; it prints the medians and each conversion's ratio to the
// memset's. It also checks that every path gives the table path's bytes,
// and exits with 1 when one does not. Speed is reported, never judged.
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

double MemsetMedian(std::vector<uint8_t>& block) {
  std::vector<double> times;
  for (int k = 0; k < kRepetitions; ++k) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    fillBlock(block.data(), k, block.size());
    QueryPerformanceCounter(&end);
    times.push_back(Milliseconds(start, end));
  }
  return Median(times);
}

double ConversionMedian(const BenchPicture& picture, std::vector<uint8_t>& pixels) {
  std::vector<double> times;
  for (int k = 0; k < kRepetitions; ++k) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    ConvertBenchPicture(picture, pixels.data());
    QueryPerformanceCounter(&end);
    times.push_back(Milliseconds(start, end));
  }
  return Median(times);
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
  // Both blocks are touched before they are timed.
  std::vector<uint8_t> block(kBenchOutputBytes, 1);
  std::vector<uint8_t> pixels(kBenchOutputBytes, 1);
  std::vector<uint8_t> tablePixels(kBenchOutputBytes, 1);
  int status = 0;
  for (int run = 1; run <= runs; ++run) {
    const double memsetTime = MemsetMedian(block);
    printf("run %d: memset %.3f ms\n", run, memsetTime);
    for (int index = 0; index < kBenchPictureCount; ++index) {
      const BenchPicture& picture = BenchPictureAt(index);
      UseRowPath(kTableRows);
      ConvertBenchPicture(picture, tablePixels.data());
      printf("  %-11s", picture.name);
      for (int path = kTableRows; path < kRowPathCount; ++path) {
        if (!UseRowPath(static_cast<RowPath>(path))) continue;
        const double time = ConversionMedian(picture, pixels);
        printf("  %s %.3f ms (%.2fx)", RowPathName(static_cast<RowPath>(path)), time, time / memsetTime);
        if (pixels != tablePixels) {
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
