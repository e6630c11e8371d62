#include "sample_pictures.h"

#include <stdlib.h>

namespace {

// Levels are the device's: 0 shows white and 3 black with the default settings.
struct Canvas {
  int width;
  int height;
  Bytes levels;
};

Canvas NewCanvas(int width, int height, uint8_t level) {
  return Canvas{width, height, Bytes(static_cast<size_t>(width) * height, level)};
}

uint8_t& At(Canvas& canvas, int x, int y) { return canvas.levels[static_cast<size_t>(y) * canvas.width + x]; }

// Squared distance from (x, y) to the centre (cx, cy), in half pixels so that
// even-sized shapes sit symmetrically.
int DistanceSquared(int x, int y, int cx2, int cy2) {
  int dx = 2 * x + 1 - cx2;
  int dy = 2 * y + 1 - cy2;
  return dx * dx + dy * dy;
}

// The picture of the P/ECE's screen size: four grey bands from white to
// black, a disc with the bands the other way round, and a black frame.
SamplePicture GradientPicture() {
  Canvas c = NewCanvas(128, 88, 0);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      uint8_t level = static_cast<uint8_t>(x * 4 / c.width);
      if (DistanceSquared(x, y, c.width, c.height) <= 4 * 30 * 30) {
        int band = (y - 14) * 4 / 60;
        level = static_cast<uint8_t>(3 - (band < 0 ? 0 : band > 3 ? 3 : band));
      }
      if (x < 2 || y < 2 || x >= c.width - 2 || y >= c.height - 2) level = 3;
      At(c, x, y) = level;
    }
  }
  return {"gradient.pgd", "2-bit PGD, 128 x 88: grey bands, a disc of reversed bands, a frame",
          BuildPgd2(c.width, c.height, c.levels)};
}

// Rings of the four levels in a disc; outside the disc and in a square hole at
// its centre the picture is transparent.
SamplePicture MaskedPicture() {
  Canvas c = NewCanvas(96, 64, 0);
  Bytes shown(c.levels.size(), 0);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      int d2 = DistanceSquared(x, y, c.width, c.height);
      int ring = 0;
      while ((ring + 1) * (ring + 1) * 4 * 36 <= d2) ++ring;
      At(c, x, y) = static_cast<uint8_t>(ring % 4);
      bool inDisc = d2 <= 4 * 30 * 30;
      bool inHole = abs(2 * x + 1 - c.width) < 16 && abs(2 * y + 1 - c.height) < 16;
      shown[static_cast<size_t>(y) * c.width + x] = inDisc && !inHole ? 1 : 0;
    }
  }
  return {"masked.pgd",
          "masked 2-bit PGD, 96 x 64: rings in a disc, transparent around it and in a square hole",
          BuildPgd2(c.width, c.height, c.levels, &shown)};
}

// Black and white: a checkerboard on the left, a ring and a diagonal on the
// right.
SamplePicture MonoPicture() {
  Canvas c = NewCanvas(128, 88, 0);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      uint8_t bit = 0;
      if (x < 64) {
        bit = ((x / 8) + (y / 8)) % 2 == 0 ? 1 : 0;
      } else {
        int d2 = DistanceSquared(x - 64, y, 64, c.height);
        bit = d2 >= 4 * 24 * 24 && d2 <= 4 * 28 * 28 ? 1 : 0;
        if (abs((x - 64) - y * 64 / c.height) <= 1) bit = 1;
      }
      At(c, x, y) = bit;
    }
  }
  return {"mono.pgd", "1-bit PGD, 128 x 88: a checkerboard, a ring and a diagonal",
          BuildPgd1(c.width, c.height, c.levels)};
}

// A smiling face: a light disc with a black outline, black eyes and a dark
// mouth on white.
SamplePicture IconPicture() {
  Canvas c = NewCanvas(32, 32, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      int d2 = DistanceSquared(x, y, 32, 32);
      uint8_t level = 0;
      if (d2 <= 4 * 15 * 15) level = d2 >= 4 * 13 * 13 ? 3 : 1;
      if (DistanceSquared(x, y, 21, 22) <= 4 * 2 * 2 || DistanceSquared(x, y, 43, 22) <= 4 * 2 * 2) level = 3;
      int mouth = DistanceSquared(x, y, 32, 30);
      if (y >= 18 && mouth >= 4 * 7 * 7 && mouth <= 4 * 9 * 9) level = 2;
      At(c, x, y) = level;
    }
  }
  return {"icon.pid", "PID icon, 32 x 32: a smiling face", BuildIcon(c.levels)};
}

// Eight tiles of 8 x 8: diamonds of the four levels, then triangles of the
// four levels filling each tile's top left corner, on a transparent ground.
SamplePicture SpritePicture() {
  const int width = 64;
  Bytes levels(width * 8, 0);
  Bytes transparent(width * 8, 1);
  for (int tile = 0; tile < 8; ++tile) {
    uint8_t level = static_cast<uint8_t>(tile % 4);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        int dx = abs(2 * x - 7);
        int dy = abs(2 * y - 7);
        bool inside = tile < 4 ? dx + dy <= 8 : x + y <= 6;
        size_t at = static_cast<size_t>(y) * width + tile * 8 + x;
        levels[at] = level;
        transparent[at] = inside ? 0 : 1;
      }
    }
  }
  return {"sprite.psp", "PSP sprite, 64 x 8: diamonds and top-left triangles of the four levels",
          BuildSprite(width, levels, transparent)};
}

}  // namespace

std::vector<SamplePicture> BuildSamplePictures() {
  return {GradientPicture(), MaskedPicture(), MonoPicture(), IconPicture(), SpritePicture()};
}
