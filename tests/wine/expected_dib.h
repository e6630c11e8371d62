// The DIB a picture must turn into, worked out pixel by pixel from the levels
// a test drew: palette indices, one byte per pixel, the top row last.
#pragma once

#include <stdint.h>

#include <sstream>
#include <string>

#include "tests/fixtures/picture_builders.h"

const uint8_t kTransparentEntry = 4;

inline size_t BottomUp(int width, int height, int x, int y) {
  return static_cast<size_t>(height - 1 - y) * width + x;
}

// Levels 0-3 (or 0-1 with `range` 2), inverted when asked; pixels whose
// `shown` value is 0 become the transparent entry.
inline Bytes ExpectedIndices(int width, int height, const Bytes& levels, bool invert, int range = 4,
                             const Bytes* shown = nullptr) {
  Bytes out(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      size_t at = static_cast<size_t>(y) * width + x;
      uint8_t index = invert ? static_cast<uint8_t>(range - 1 - levels[at]) : levels[at];
      if (shown != nullptr && (*shown)[at] == 0) index = kTransparentEntry;
      out[BottomUp(width, height, x, y)] = index;
    }
  }
  return out;
}

// A sprite: `transparent` values of 1 give the transparent entry.
inline Bytes ExpectedSpriteIndices(int width, const Bytes& levels, const Bytes& transparent, bool invert) {
  Bytes shown(transparent.size());
  for (size_t i = 0; i < shown.size(); ++i) shown[i] = transparent[i] ? 0 : 1;
  return ExpectedIndices(width, 8, levels, invert, 4, &shown);
}

// "" when the two agree, else where the first difference is (x and y in the
// picture, top row 0) and how many pixels differ.
inline std::string FirstDifference(const Bytes& expected, const Bytes& actual, int width, int height) {
  if (expected.size() != actual.size()) {
    return "sizes differ: expected " + std::to_string(expected.size()) + ", got " +
           std::to_string(actual.size());
  }
  size_t differing = 0;
  std::ostringstream first;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    if (differing++ == 0) {
      size_t row = i / width;
      first << "pixel x " << i % width << ", y " << height - 1 - static_cast<int>(row) << ": expected "
            << int(expected[i]) << ", got " << int(actual[i]);
    }
  }
  if (differing == 0) return "";
  return first.str() + " (" + std::to_string(differing) + " pixels differ)";
}
