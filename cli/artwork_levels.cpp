/*
 * Turns RGBA artwork into one level a pixel and can then widen the result. LevelsOfArtwork walks
 * the pixels from the top row down, sets transparent ones aside first, and maps the remaining
 * greys through NearestLevel and then the rules. On the way it counts transparent pixels and
 * off-level greys, keeping the first position of each for the caller.
 */
#include "cli/artwork_levels.h"

namespace {

// The device level of a grey with the default inversion: white 0, 170 1,
// 85 2, black 3, each grey to the nearest (the midpoints fall between
// integers, so there are no ties).
uint8_t NearestLevel(uint8_t grey) {
  // 212.5 lies halfway between 170 and 255, so 213 is the first grey nearer to white.
  if (grey >= 213) return 0;
  if (grey >= 128) return 1;
  if (grey >= 43) return 2;
  return 3;
}

bool IsLevelGrey(uint8_t grey) { return grey == 0 || grey == 85 || grey == 170 || grey == 255; }

}  // namespace

ArtworkLevels LevelsOfArtwork(const Artwork& artwork, const LevelRules& rules) {
  ArtworkLevels out;
  out.width = artwork.width;
  out.height = artwork.height;
  out.levels.resize(static_cast<size_t>(artwork.width) * static_cast<size_t>(artwork.height));
  out.transparentPixels = 0;
  out.offLevelGreys = 0;
  out.firstTransparent = out.firstOffLevel = PixelPosition{-1, -1};
  const uint8_t* p = artwork.rgba.data();
  for (int y = 0; y < artwork.height; ++y) {
    for (int x = 0; x < artwork.width; ++x, p += 4) {
      uint8_t& level = out.levels[static_cast<size_t>(y) * static_cast<size_t>(artwork.width) + x];
      if (p[3] < 128 || p[0] != p[1] || p[1] != p[2]) {
        level = kLevelTransparent;
        // The count before the increment is 0 just once, so later pixels leave the first position
        // alone.
        if (out.transparentPixels++ == 0) out.firstTransparent = PixelPosition{x, y};
        continue;
      }
      if (!IsLevelGrey(p[0]) && out.offLevelGreys++ == 0) out.firstOffLevel = PixelPosition{x, y};
      uint8_t value = NearestLevel(p[0]);
      // Runs before the inversion: grey 170 gives 1, becomes 3 here, and ends as 0 without invert.
      if (rules.oneBit) value = value == 0 ? 0 : 3;
      level = rules.invert ? value : static_cast<uint8_t>(3 - value);
    }
  }
  return out;
}

void PadLevels(ArtworkLevels* levels, int width, uint8_t value) {
  // A smaller or equal width changes nothing; the picture is never cropped.
  if (width <= levels->width) return;
  std::vector<uint8_t> wider(static_cast<size_t>(width) * static_cast<size_t>(levels->height), value);
  for (int y = 0; y < levels->height; ++y)
    for (int x = 0; x < levels->width; ++x)
      wider[static_cast<size_t>(y) * width + x] =
          levels->levels[static_cast<size_t>(y) * static_cast<size_t>(levels->width) + x];
  levels->levels.swap(wider);
  levels->width = width;
}
