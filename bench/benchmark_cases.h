// The pictures both conversion benchmarks time: 4096 x 4096 PGD pictures in
// memory (masked 2-bit, 1-bit and plain 2-bit), each converting into a
// 16 MiB pixel block, the size of the memset they are set beside.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"
#include "tests/fixtures/picture_builders.h"

const int kBenchSide = 4096;
const int64_t kBenchOutputBytes = int64_t(kBenchSide) * kBenchSide;  // 16 MiB

struct BenchPicture {
  const char* name;
  int depth;
  bool masked;
  Bytes file;
};

inline Bytes BenchPictureFile(int depth, bool masked) {
  if (depth == 1) return BuildPgd1(kBenchSide, kBenchSide, PatternLevels(kBenchSide, kBenchSide, 2, 3));
  if (!masked) return BuildPgd2(kBenchSide, kBenchSide, PatternLevels(kBenchSide, kBenchSide, 4, 5));
  const Bytes shown = PatternLevels(kBenchSide, kBenchSide, 2, 2);
  return BuildPgd2(kBenchSide, kBenchSide, PatternLevels(kBenchSide, kBenchSide, 4, 1), &shown);
}

const int kBenchPictureCount = 3;

// Built on first use, once.
inline const BenchPicture& BenchPictureAt(int index) {
  static const BenchPicture pictures[kBenchPictureCount] = {
      {"Masked2Bit", 2, true, BenchPictureFile(2, true)},
      {"OneBit", 1, false, BenchPictureFile(1, false)},
      {"Plain2Bit", 2, false, BenchPictureFile(2, false)},
  };
  return pictures[index];
}

// The decoding layer's conversion alone, bottom-up, inverted, with no row
// callback.
inline int ConvertBenchPicture(const BenchPicture& picture, uint8_t* pixels) {
  static const PictureSettings settings = {0x00FF00u, false, false};
  const PictureDescription description = DescribePicture(picture.file.data(), picture.file.size(),
                                                         picture.file.size(), kSizeOfWholeInput, settings);
  const PictureRows rows = {pixels, static_cast<uint64_t>(kBenchSide), kRowsBottomUp};
  return ConvertPicturePixels(description, picture.file.data(), picture.file.size(), true, rows, nullptr,
                              nullptr);
}
