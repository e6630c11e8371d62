// The thumbnailer's PNG files, read back by libpng (the reader GNOME's and
// most viewers' PNG loading goes through): the same pixels for pictures made
// of the repeats its copies stand for and of none, enlarged as they are
// written or not, copies longer than deflate takes at once and at every reach
// up to the widest row, and files that stay small for enlarged pictures.
#include "desktop/thumbnailer/rgba_png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdint.h>
#include <string.h>

#include <vector>

namespace {

typedef std::vector<uint8_t> Pixels;

// Pseudo-random bytes, the same for each seed.
struct Random {
  uint32_t state;
  uint8_t Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 16);
  }
};

void SetPixel(Pixels* pixels, int width, int x, int y, uint32_t rgba) {
  for (int i = 0; i < 4; ++i)
    (*pixels)[4 * (static_cast<size_t>(y) * width + x) + i] = static_cast<uint8_t>(rgba >> (24 - 8 * i));
}

// A picture of 4 greys and transparent pixels, each of its pixels a block
// of factor x factor.
Pixels Enlarged(int width, int height, int factor, uint32_t seed) {
  const uint32_t colours[5] = {0xFFFFFFFFu, 0xAAAAAAFFu, 0x555555FFu, 0x000000FFu, 0x00FF0000u};
  Random random = {seed};
  Pixels pixels(4 * static_cast<size_t>(width) * factor * height * factor);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = colours[random.Next() % 5];
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx)
          SetPixel(&pixels, width * factor, x * factor + dx, y * factor + dy, colour);
    }
  }
  return pixels;
}

Pixels Noise(int width, int height, uint32_t seed) {
  Random random = {seed};
  Pixels pixels(4 * static_cast<size_t>(width) * height);
  for (uint8_t& byte : pixels) byte = random.Next();
  return pixels;
}

// Rows of one colour each, a new colour every `repeat` rows: whole rows and
// runs across the row copied.
Pixels Bands(int width, int height, int repeat) {
  Pixels pixels(4 * static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      SetPixel(&pixels, width, x, y, 0x10203040u + static_cast<uint32_t>(y / repeat) * 0x01010101u);
  return pixels;
}

// Columns of colours with here and there a pixel changed: stretches equal
// to the row above and not to their left.
Pixels Columns(int width, int height, uint32_t seed) {
  Random random = {seed};
  Pixels pixels(4 * static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      SetPixel(&pixels, width, x, y,
               random.Next() < 24 ? 0xFF0000FFu : 0x00000000u + static_cast<uint32_t>(x) * 0x030507FFu);
  return pixels;
}

struct Decoded {
  bool ok;
  int width;
  int height;
  Pixels pixels;
};

Decoded Decode(const PngBytes& png) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  Decoded decoded = {false, 0, 0, {}};
  if (!png_image_begin_read_from_memory(&image, png.bytes, png.size)) return decoded;
  image.format = PNG_FORMAT_RGBA;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  decoded.pixels.resize(PNG_IMAGE_SIZE(image));
  decoded.ok = png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr) != 0 &&
               image.warning_or_error == 0;
  png_image_free(&image);
  return decoded;
}

// Each pixel of `pixels` as a factor x factor block.
Pixels Blocks(const Pixels& pixels, int width, int height, int factor) {
  Pixels out(pixels.size() * factor * factor);
  for (int y = 0; y < height * factor; ++y)
    for (int x = 0; x < width * factor; ++x)
      memcpy(&out[4 * (static_cast<size_t>(y) * width * factor + x)],
             &pixels[4 * (static_cast<size_t>(y / factor) * width + x / factor)], 4);
  return out;
}

TEST(RgbaPngTest, LibpngReadsThePixelsBack) {
  struct Case {
    const char* label;
    int width;
    int height;
    int factor;
    Pixels pixels;
    size_t mostBytes;  // 0: no bound
  };
  const Case cases[] = {
      {"one pixel", 1, 1, 1, Noise(1, 1, 1), 0},
      {"noise", 37, 5, 1, Noise(37, 5, 2), 0},
      {"an enlarged icon, its blocks given", 256, 256, 1, Enlarged(32, 32, 8, 3), 10000},
      {"a 32 x 32 icon enlarged 8 times", 32, 32, 8, Enlarged(32, 32, 1, 3), 10000},
      {"a 128 x 88 picture enlarged twice", 128, 88, 2, Enlarged(128, 88, 1, 4), 60000},
      {"a 128 x 88 picture as it is", 128, 88, 1, Enlarged(128, 88, 1, 5), 0},
      {"noise enlarged 3 times", 13, 7, 3, Noise(13, 7, 9), 0},
      {"rows of 64 pixels: copies of 256 and 257 bytes", 64, 9, 1, Bands(64, 9, 2), 200},
      {"rows of 65 pixels: copies of 260 and 261 bytes", 65, 9, 1, Bands(65, 9, 3), 200},
      {"rows of 129 pixels: copies of 516 and 517 bytes", 129, 9, 1, Bands(129, 9, 4), 200},
      {"one-pixel rows", 1, 40, 1, Bands(1, 40, 3), 0},
      {"columns with changes", 200, 30, 1, Columns(200, 30, 6), 0},
      {"columns with changes enlarged twice", 100, 15, 2, Columns(100, 15, 10), 0},
      {"the widest thumbnail", 1024, 1, 4, Enlarged(1024, 1, 1, 7), 0},
      {"the widest row", kPngWidestRow, 3, 1, Columns(kPngWidestRow, 3, 8), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PngBytes png;
    ASSERT_TRUE(EncodeRgbaPng(RgbaPicture{c.pixels.data(), c.width, c.height, c.factor}, &png));
    const Decoded decoded = Decode(png);
    if (c.mostBytes != 0) {
      EXPECT_LE(png.size, c.mostBytes);
    }
    FreePngBytes(&png);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, c.width * c.factor);
    EXPECT_EQ(decoded.height, c.height * c.factor);
    EXPECT_TRUE(decoded.pixels == Blocks(c.pixels, c.width, c.height, c.factor));
  }
}

TEST(RgbaPngTest, RefusesSizesOutOfRange) {
  const Pixels pixels(4 * static_cast<size_t>(kPngWidestRow + 1));
  const int sizes[][3] = {{0, 1, 1},   {1, 0, 1}, {-1, 1, 1}, {1, 1, 0}, {kPngWidestRow + 1, 1, 1},
                          {4096, 1, 2}};
  for (const auto& size : sizes) {
    PngBytes png;
    EXPECT_FALSE(EncodeRgbaPng(RgbaPicture{pixels.data(), size[0], size[1], size[2]}, &png))
        << size[0] << " x " << size[1] << " times " << size[2];
    EXPECT_EQ(png.bytes, nullptr);
  }
}

}  // namespace
