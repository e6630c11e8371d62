// The colour rules of the encoder, as the handheld's own tools read
// artwork: a grey (red = green = blue) is the nearest of the four levels;
// any other colour, and a pixel with alpha below half, is transparent.
#pragma once

#include <stdint.h>

#include <vector>

#include "cli/artwork_reader.h"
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
  PixelPosition firstTransparent;
  uint64_t offLevelGreys;  // greys that are none of 0, 85, 170, 255
  PixelPosition firstOffLevel;
};

ArtworkLevels LevelsOfArtwork(const Artwork& artwork, const LevelRules& rules);

// Widens the picture to `width` with columns of `value` on the right.
void PadLevels(ArtworkLevels* levels, int width, uint8_t value);
