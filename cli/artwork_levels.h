// The colour rules of the encoder, as the handheld's own tools read
// artwork: a grey (red = green = blue) is the nearest of the four levels;
// any other colour, and a pixel with alpha below half, is transparent.
// The artwork readers hand over their pixels a row (or, for an interlaced
// PNG, a pass's row) at a time, as 8-bit RGBA, and only the levels are kept.
#pragma once

#include <stdint.h>

#include <vector>

#include "formats/picture_encoder.h"

struct LevelRules {
  bool invert;  // white is level 0 (the default, as the plug-in shows pictures); false: black is 0
  bool oneBit;  // white is the background (level 0, or 3 with !invert), every other grey the foreground
};

struct ArtworkLevels {
  int width;
  int height;
  std::vector<uint8_t> levels;  // one value a pixel (0-3 or kLevelTransparent), rows from the top
  uint64_t transparentPixels;
  PixelPosition firstTransparent;  // the first in row order
  uint64_t offLevelGreys;          // greys that are none of 0, 85, 170, 255
  PixelPosition firstOffLevel;     // the first in row order
};

// Makes room for the levels of a `width` x `height` picture, nothing counted
// yet. The sides are checked by the caller against what the file holds.
void StartLevels(int width, int height, ArtworkLevels* levels);

// Takes `count` RGBA pixels into row `y`, the first at column `x` and the
// next ones `step` columns apart, under `rules`.
void PutRgbaPixels(const uint8_t* rgba, int count, int y, int x, int step, const LevelRules& rules,
                   ArtworkLevels* levels);

// Widens the picture to `width` with columns of `value` on the right.
void PadLevels(ArtworkLevels* levels, int width, uint8_t value);
