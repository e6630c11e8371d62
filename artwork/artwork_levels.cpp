#include "artwork/artwork_levels.h"

#include <stddef.h>

namespace {

// The device level of a grey with the default inversion: white 0, 170 1,
// 85 2, black 3, each grey to the nearest (the midpoints fall between
// integers, so there are no ties).
uint8_t NearestLevel(uint8_t grey) {
  if (grey >= 213) return 0;
  if (grey >= 128) return 1;
  if (grey >= 43) return 2;
  return 3;
}

bool IsLevelGrey(uint8_t grey) { return grey == 0 || grey == 85 || grey == 170 || grey == 255; }

// Counts a pixel at (x, y) and keeps the first in row order: the pixels of an
// interlaced picture come in another order.
void Note(uint64_t* count, PixelPosition* first, int x, int y) {
  if ((*count)++ == 0 || y < first->y || (y == first->y && x < first->x)) *first = PixelPosition{x, y};
}

// Counts a pixel of a colour that is not grey, among the colours met so far
// while they are few.
void NoteNotGrey(const uint8_t* rgba, ArtworkLevels* levels) {
  ++levels->notGreyPixels;
  const int known = levels->notGreyColourCount;
  if (known > kFewColours) return;
  const uint32_t colour = uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
  for (int i = 0; i < known; ++i) {
    if (levels->notGreyColours[i] == colour) {
      ++levels->notGreyColourPixels[i];
      return;
    }
  }
  levels->notGreyColourCount = known + 1;
  if (known == kFewColours) return;
  levels->notGreyColours[known] = colour;
  levels->notGreyColourPixels[known] = 1;
}

}  // namespace

void StartLevels(int width, int height, ArtworkLevels* levels) {
  levels->width = width;
  levels->height = height;
  levels->levels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  levels->transparentPixels = 0;
  levels->notGreyPixels = 0;
  levels->notGreyColourCount = 0;
  for (int i = 0; i < kFewColours; ++i) {
    levels->notGreyColours[i] = 0;
    levels->notGreyColourPixels[i] = 0;
  }
  levels->mergedGreys = 0;
  levels->offLevelGreys = 0;
  levels->firstTransparent = levels->firstOffLevel = PixelPosition{-1, -1};
}

void PutRgbaPixels(const uint8_t* rgba, int count, int y, int x, int step, const LevelRules& rules,
                   ArtworkLevels* levels) {
  uint8_t* row = levels->levels.data() + static_cast<size_t>(y) * static_cast<size_t>(levels->width);
  for (int i = 0; i < count; ++i, x += step, rgba += 4) {
    if (rgba[3] < 128 || rgba[0] != rgba[1] || rgba[1] != rgba[2]) {
      row[x] = kLevelTransparent;
      Note(&levels->transparentPixels, &levels->firstTransparent, x, y);
      if (rgba[3] >= 128) NoteNotGrey(rgba, levels);
      continue;
    }
    if (!IsLevelGrey(rgba[0])) Note(&levels->offLevelGreys, &levels->firstOffLevel, x, y);
    uint8_t value = NearestLevel(rgba[0]);
    if (rules.oneBit && value != 0) {
      if (value != 3) ++levels->mergedGreys;
      value = 3;
    }
    row[x] = rules.invert ? value : static_cast<uint8_t>(3 - value);
  }
}

void FinishLevels(ArtworkLevels* levels) {
  // Few entries: an insertion sort, most pixels first, then by colour.
  const int count = levels->notGreyColourCount < kFewColours ? levels->notGreyColourCount : kFewColours;
  for (int i = 1; i < count; ++i) {
    for (int j = i; j > 0; --j) {
      uint64_t* pixels = levels->notGreyColourPixels;
      uint32_t* colours = levels->notGreyColours;
      const bool before =
          pixels[j] > pixels[j - 1] || (pixels[j] == pixels[j - 1] && colours[j] < colours[j - 1]);
      if (!before) break;
      const uint64_t p = pixels[j];
      pixels[j] = pixels[j - 1];
      pixels[j - 1] = p;
      const uint32_t c = colours[j];
      colours[j] = colours[j - 1];
      colours[j - 1] = c;
    }
  }
}

void PadLevels(ArtworkLevels* levels, int width, uint8_t value) {
  if (width <= levels->width) return;
  std::vector<uint8_t> wider(static_cast<size_t>(width) * static_cast<size_t>(levels->height), value);
  for (int y = 0; y < levels->height; ++y)
    for (int x = 0; x < levels->width; ++x)
      wider[static_cast<size_t>(y) * width + x] =
          levels->levels[static_cast<size_t>(y) * static_cast<size_t>(levels->width) + x];
  levels->levels.swap(wider);
  levels->width = width;
}
