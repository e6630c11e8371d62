// Sample pictures of every kind, built from known levels, and the palette
// indices and palette the converter must turn them into.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/written_images.h"
#include "tests/fixtures/picture_builders.h"

struct Sample {
  std::string label;
  std::string fileName;
  std::vector<std::string> recognition;  // options the kind needs to be recognised
  Bytes bytes;
  int width;
  int height;
  int depth;
  Bytes levels;  // one device level a pixel, top row first
  Bytes hidden;  // 1 where the pixel is transparent
  bool usesTransparent;
};

// Test names show the label rather than the bytes.
inline void PrintTo(const Sample& sample, std::ostream* os) { *os << sample.label; }

Sample GreyPgdSample();
Sample MaskedPgdSample();
Sample MonoPgdSample();
Sample IconSample();
Sample SpriteSample();
std::vector<Sample> EverySample();
// A masked PGD of noise, 2048 x 2048: large enough for the converter to
// compress its PNG in pieces. Not among EverySample().
Sample LargeMaskedPgdSample();

// Palette indices, top row first, with inversion on or off.
std::vector<uint8_t> ExpectedIndices(const Sample& sample, bool invert);

// The palette entries the picture can use: black and white for 1 bit, the
// four greys otherwise, and the transparent colour when it is used.
std::vector<Rgb> ExpectedPalette(const Sample& sample, Rgb transparent);

const Rgb kGreen = {0, 255, 0};
