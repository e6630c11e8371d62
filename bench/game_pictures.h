// Pictures of the sizes and kinds a P/ECE game holds, drawn from a seed: a
// title screen, a tiled field, a masked portrait, a dithered photograph, a
// 1-bit text page, a sprite strip and an icon. They stand in for real game
// art when the PNG output is measured.
#pragma once

#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tests/fixtures/picture_builders.h"

struct GamePicture {
  std::string name;  // file name, with the extension of its kind
  int width;
  int height;
  int depth;     // 1 or 2
  bool masked;   // PGD with a mask
  bool sprite;   // PSP sprite (width a multiple of 8, 8 rows)
  Bytes levels;  // one level a pixel, rows from the top
  Bytes shown;   // 1 visible, 0 transparent (masked pictures and sprites)
};

namespace game_pictures {

struct Random {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

inline GamePicture Blank(const std::string& name, int width, int height, int depth) {
  GamePicture p;
  p.name = name;
  p.width = width;
  p.height = height;
  p.depth = depth;
  p.masked = false;
  p.sprite = false;
  p.levels.assign(static_cast<size_t>(width) * height, 0);
  p.shown.assign(p.levels.size(), 1);
  return p;
}

inline void Set(GamePicture& p, int x, int y, int level) {
  if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.levels[static_cast<size_t>(y) * p.width + x] = level;
}

inline void Hide(GamePicture& p, int x, int y) {
  if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.shown[static_cast<size_t>(y) * p.width + x] = 0;
}

// A level between two neighbours, 0.0 to 3.0, by 4 x 4 ordered dithering.
inline int Dithered(double value, int x, int y) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  int base = static_cast<int>(value);
  if (base >= 3) return 3;
  const double fraction = value - base;
  return fraction * 16 > kBayer[y & 3][x & 3] + 0.5 ? base + 1 : base;
}

inline void Box(GamePicture& p, int x0, int y0, int x1, int y1, int fill, int edge) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Set(p, x, y, (x == x0 || x == x1 || y == y0 || y == y1) ? edge : fill);
}

// Lines of 5 x 7 glyphs from a small font of random letters.
inline void Text(GamePicture& p, Random& random, int x0, int y0, int columns, int lines, int ink) {
  static uint8_t font[32][7];
  static bool made = false;
  if (!made) {
    Random letters{77};
    for (auto& glyph : font)
      for (uint8_t& row : glyph) row = static_cast<uint8_t>(letters.Next() & 0x1E);
    made = true;
  }
  for (int line = 0; line < lines; ++line) {
    const int length = columns / 2 + random.Below(columns / 2 + 1);
    for (int column = 0; column < length; ++column) {
      if (random.Below(6) == 0) continue;  // a space
      const uint8_t* glyph = font[random.Below(32)];
      for (int gy = 0; gy < 7; ++gy)
        for (int gx = 0; gx < 5; ++gx)
          if (glyph[gy] & (0x10 >> gx)) Set(p, x0 + column * 6 + gx, y0 + line * 9 + gy, ink);
    }
  }
}

inline GamePicture TitleScreen() {
  GamePicture p = Blank("title.pgd", 128, 88, 2);
  Random random{1};
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < 128; ++x) Set(p, x, y, Dithered(y * 3.0 / 56, x, y));
  for (int y = 56; y < 88; ++y)  // rough ground
    for (int x = 0; x < 128; ++x) Set(p, x, y, random.Below(5) == 0 ? 2 : 3);
  Box(p, 14, 10, 113, 36, 0, 3);
  Text(p, random, 18, 14, 15, 2, 3);
  Text(p, random, 40, 64, 8, 2, 0);
  return p;
}

// A field of 8 x 8 tiles of six kinds, runs of one kind broken at random.
inline GamePicture TiledField(const std::string& name, int width, int height) {
  GamePicture p = Blank(name, width, height, 2);
  Random random{2};
  uint8_t tiles[6][8][8];
  for (int t = 0; t < 6; ++t)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        int level = 0;
        switch (t) {
          case 0:
            level = 0;
            break;  // floor
          case 1:
            level = random.Below(7) == 0 ? 1 : 0;
            break;  // grass
          case 2:
            level = (y % 4 == 3 || (x + (y / 4) * 4) % 8 == 0) ? 3 : 2;
            break;  // brick
          case 3:
            level = ((x + y) % 4 == 0) ? 2 : 1;
            break;  // water
          case 4:
            level = (x == 0 || y == 0) ? 3 : (x == 7 || y == 7) ? 1 : 2;
            break;  // block
          default:
            level = random.Below(4);
            break;  // rubble
        }
        tiles[t][y][x] = static_cast<uint8_t>(level);
      }
  int tile = 0;
  for (int ty = 0; ty < height / 8; ++ty)
    for (int tx = 0; tx < width / 8; ++tx) {
      if (random.Below(3) == 0) tile = random.Below(6);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) Set(p, tx * 8 + x, ty * 8 + y, tiles[tile][y][x]);
    }
  return p;
}

inline GamePicture TiledField() { return TiledField("field.pgd", 160, 80); }

inline GamePicture MaskedPortrait() {
  GamePicture p = Blank("portrait.pgd", 64, 80, 2);
  p.masked = true;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 64; ++x) {
      const double hx = (x - 32) / 20.0, hy = (y - 26) / 22.0;  // head
      const double bx = (x - 32) / 30.0, by = (y - 80) / 26.0;  // shoulders
      const double head = hx * hx + hy * hy, body = bx * bx + by * by;
      if (head > 1 && body > 1) {
        Hide(p, x, y);
        continue;
      }
      const double d = head <= 1 ? head : body;
      if (d > 0.85) {
        Set(p, x, y, 3);  // outline
      } else {
        Set(p, x, y, Dithered(0.4 + 1.6 * (x / 64.0) + (head <= 1 ? 0 : 0.8), x, y));
      }
    }
  for (int eye = 0; eye < 2; ++eye)
    for (int y = 22; y < 28; ++y)
      for (int x = 0; x < 4; ++x) Set(p, 22 + eye * 16 + x, y, 3);
  return p;
}

// A smooth scene turned into four levels by error diffusion, as a converted
// photograph is: the scene's shapes scaled to the picture's size, with
// `grain` of random noise (a photograph's own) added before dithering.
inline GamePicture DitheredPhoto(const std::string& name, int width, int height, double grain) {
  GamePicture p = Blank(name, width, height, 2);
  Random random{5};
  const double sx = width / 128.0, sy = height / 88.0;
  std::vector<float> value(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      value[static_cast<size_t>(y) * width + x] = static_cast<float>(
          1.5 + 0.9 * sin(x / (11.0 * sx)) * cos(y / (7.0 * sy)) + 0.6 * sin((x / sx + 2 * y / sy) / 23.0) +
          (grain > 0 ? grain * (random.Below(1024) / 1023.0 - 0.5) : 0.0));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double old = value[static_cast<size_t>(y) * width + x];
      int level = static_cast<int>(old + 0.5);
      level = level < 0 ? 0 : level > 3 ? 3 : level;
      Set(p, x, y, level);
      const double error = old - level;
      auto spread = [&](int dx, int dy, double share) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && nx < width && ny < height)
          value[static_cast<size_t>(ny) * width + nx] += static_cast<float>(error * share);
      };
      spread(1, 0, 7 / 16.0);
      spread(-1, 1, 3 / 16.0);
      spread(0, 1, 5 / 16.0);
      spread(1, 1, 1 / 16.0);
    }
  return p;
}

inline GamePicture DitheredPhoto() { return DitheredPhoto("photo.pgd", 128, 88, 0); }

inline GamePicture TextPage() {
  GamePicture p = Blank("message.pgd", 128, 88, 1);
  Random random{3};
  for (int y = 0; y < 88; ++y)
    for (int x = 0; x < 128; ++x) Set(p, x, y, (x < 2 || y < 2 || x > 125 || y > 85) ? 1 : 0);
  Text(p, random, 5, 5, 20, 9, 1);
  return p;
}

inline GamePicture SpriteStrip() {
  GamePicture p = Blank("walk.psp", 192, 8, 2);
  p.sprite = true;
  Random random{4};
  for (int frame = 0; frame < 8; ++frame)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 24; ++x) {
        const int dx = x - 12, dy = y - 4;
        const bool inside = dx * dx / 30.0 + dy * dy / 14.0 <= 1.0 + (frame % 3) * 0.1;
        const int px = frame * 24 + x;
        if (!inside) {
          Hide(p, px, y);
          continue;
        }
        Set(p, px, y, (y == 2 && (x == 9 || x == 15)) ? 3 : 1 + random.Below(2));
      }
  return p;
}

inline GamePicture Icon() {
  GamePicture p = Blank("icon.pid", 32, 32, 2);
  Box(p, 2, 2, 29, 29, 1, 3);
  Box(p, 8, 8, 23, 23, 2, 3);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (x > 9 && x < 22 && y > 9 && y < 22) Set(p, x, y, Dithered(1 + (x - 10) / 6.0, x, y));
  return p;
}

}  // namespace game_pictures

inline std::vector<GamePicture> GamePictures() {
  using namespace game_pictures;
  return {TitleScreen(), TiledField(), MaskedPortrait(), DitheredPhoto(), TextPage(), SpriteStrip(), Icon()};
}

// Pictures of the largest size a PGD holds in practice, 4096 x 4096, for
// timing: random levels; a dithered photograph with 3 % of its pixels,
// scattered at random, transparent; a tiled field.
inline std::vector<GamePicture> LargePictures() {
  using namespace game_pictures;
  const int side = 4096;
  GamePicture noise = Blank("random.pgd", side, side, 2);
  Random random{6};
  for (uint8_t& level : noise.levels) level = static_cast<uint8_t>(random.Next() >> 22);
  GamePicture photo = DitheredPhoto("photo.pgd", side, side, 0.5);
  photo.masked = true;
  for (uint8_t& shown : photo.shown) shown = random.Below(100) < 3 ? 0 : 1;
  return {noise, photo, TiledField("field.pgd", side, side)};
}

// The picture as the bytes of its file.
inline Bytes GamePictureFile(const GamePicture& p) {
  if (p.sprite) {
    Bytes transparent(p.shown.size());
    for (size_t i = 0; i < p.shown.size(); ++i) transparent[i] = p.shown[i] ? 0 : 1;
    return BuildSprite(p.width, p.levels, transparent);
  }
  if (p.name.size() > 4 && p.name.compare(p.name.size() - 4, 4, ".pid") == 0) return BuildIcon(p.levels);
  if (p.depth == 1) return BuildPgd1(p.width, p.height, p.levels);
  return BuildPgd2(p.width, p.height, p.levels, p.masked ? &p.shown : nullptr);
}
