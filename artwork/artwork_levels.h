// The colour rules of the encoder, as the handheld's own tools read
// artwork: a grey (red = green = blue) is the nearest of the four levels;
// any other colour, and a pixel with alpha below half, is transparent.
// The artwork readers hand over their pixels a row (or, for an interlaced
// PNG, a pass's row) at a time, as 8-bit RGBA, and only the levels are kept,
// with the counts that the encoder's warnings tell: the pixels made
// transparent for their colour (and which colours, when they are few), the
// greys a 1-bit picture merges into its foreground, the greys between the
// levels.
#pragma once

#include <stdint.h>

#include <vector>

#include "formats/picture_encoder.h"

struct LevelRules {
  bool invert;  // white is level 0 (the default, as the plug-in shows pictures); false: black is 0
  bool oneBit;  // white is the background (level 0, or 3 with !invert), every other grey the foreground
};

// How many colours of the pixels made transparent for their colour are
// told one by one; more are told as "more".
const int kFewColours = 4;

struct ArtworkLevels {
  int width;
  int height;
  std::vector<uint8_t> levels;     // one value a pixel (0-3 or kLevelTransparent), rows from the top
  uint64_t transparentPixels;      // for either reason below
  PixelPosition firstTransparent;  // the first in row order
  // Pixels of at least half alpha whose colour is not a grey, made
  // transparent by the colour rule (pixels of alpha below half were
  // transparent already and are not among them).
  uint64_t notGreyPixels;
  // How many colours they are: 0 to kFewColours, or kFewColours + 1 for
  // more. The first `notGreyColourCount` (at most kFewColours) of the lists
  // tell each colour (0xRRGGBB) and its pixels, most pixels first once
  // FinishLevels has run, equal counts in the order of the colours' values;
  // with more colours the lists are of the first ones met.
  int notGreyColourCount;
  uint32_t notGreyColours[kFewColours];
  uint64_t notGreyColourPixels[kFewColours];
  // Under LevelRules::oneBit: greys of the two middle levels (the nearest
  // level 170 or 85, from grey 43 to 212) that became the foreground with
  // black. Near-white greys become the background as white does, and are
  // among offLevelGreys.
  uint64_t mergedGreys;
  uint64_t offLevelGreys;       // greys that are none of 0, 85, 170, 255
  PixelPosition firstOffLevel;  // the first in row order
};

// Makes room for the levels of a `width` x `height` picture, nothing counted
// yet. The sides are checked by the caller against what the file holds.
void StartLevels(int width, int height, ArtworkLevels* levels);

// Takes `count` RGBA pixels into row `y`, the first at column `x` and the
// next ones `step` columns apart, under `rules`.
void PutRgbaPixels(const uint8_t* rgba, int count, int y, int x, int step, const LevelRules& rules,
                   ArtworkLevels* levels);

// Puts the counts in the order ArtworkLevels tells, once every pixel is in.
void FinishLevels(ArtworkLevels* levels);

// Widens the picture to `width` with columns of `value` on the right.
void PadLevels(ArtworkLevels* levels, int width, uint8_t value);
