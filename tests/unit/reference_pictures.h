// Test pictures described pixel by pixel, their file bytes, and a plain
// per-pixel reference of the palette indices the host should get, worked out
// from the pixel values rather than from the encoded bytes' tables.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <ostream>
#include <string>

#include "formats/module_records.h"
#include "tests/fixtures/picture_builders.h"

struct TestPicture {
  std::string name;
  ImageKind kind;
  int depth;    // 1 or 2
  bool masked;  // a 2-bit PGD picture with a mask plane
  int width;
  int height;
  Bytes levels;  // width x height values, rows from the top
  Bytes hidden;  // 1 where the pixel is transparent (masked PGD, sprite); else empty
};

// How a test picture shows in the names of failing cases.
void PrintTo(const TestPicture& picture, std::ostream* out);

// A picture of repeatable values; icons are 32 x 32 and sprites 8 high
// whatever is asked.
TestPicture PatternPicture(const std::string& name, ImageKind kind, int depth, bool masked, int width,
                           int height, unsigned seed = 1);

// The bytes of the picture's file, header included.
Bytes PictureFileBytes(const TestPicture& picture);
// The bytes that follow the header (all of them for icons and sprites).
uint64_t PictureDataBytes(const TestPicture& picture);
// Offset of the data in the file: 20 for PGD pictures, else 0.
uint64_t PictureDataOffset(const TestPicture& picture);

const uint64_t kAllData = UINT64_MAX;

// The pixel block the host should get, bottom row first, when only the first
// `available` data bytes are there (the rest count as zero).
Bytes ExpectedIndices(const TestPicture& picture, bool invert, uint64_t available = kAllData);

// Compares pixel blocks and names the first picture row and column that differ.
::testing::AssertionResult SamePixels(const Bytes& expected, const Bytes& actual, int width);
