// The figures behind the converter's PNG compression: every combination of
// libpng's row filters and zlib's levels and strategies, run through the
// converter's own encoder, on the game pictures of bench/game_pictures.h
// (file sizes) and on 4096 x 4096 random 2-bit pixels (time and size).
// Beside them, what EncodePng itself writes.
//   png_settings
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "bench/game_pictures.h"
#include "png/png_file.h"

namespace {

// A picture as the converter holds it after decoding: one palette index a
// pixel, top row first, and a palette of the grey levels and green.
struct HeldPicture {
  PictureColour palette[kPictureColourCount];
  std::vector<uint8_t> pixels;
  PalettePicture picture;
};

void Hold(HeldPicture* held, int width, int height, int usedEntries, const std::vector<uint8_t>& topDown) {
  memset(held->palette, 0, sizeof held->palette);
  const uint8_t greys[4] = {255, 170, 85, 0};
  for (int entry = 0; entry < 4; ++entry) {
    const uint8_t level = usedEntries == 2 ? (entry ? 0 : 255) : greys[entry];
    held->palette[entry] = PictureColour{level, level, level, 255};
  }
  held->palette[kTransparentIndex].green = 255;
  held->pixels = topDown;
  held->picture = PalettePicture{
      width, height, usedEntries, held->palette, held->pixels.data(), uint64_t(width), kRowsTopDown};
}

void HoldGamePicture(HeldPicture* held, const GamePicture& p) {
  const bool transparent = p.masked || p.sprite;
  const int top = p.depth == 1 ? 1 : 3;
  std::vector<uint8_t> indices(p.levels.size());
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = p.shown[i] ? top - p.levels[i] : kTransparentIndex;
  Hold(held, p.width, p.height, p.depth == 1 ? 2 : transparent ? 5 : 4, indices);
}

const char* FilterName(int filters) {
  switch (filters) {
    case PNG_FILTER_NONE:
      return "none";
    case PNG_FILTER_SUB:
      return "sub";
    case PNG_FILTER_UP:
      return "up";
    case PNG_FILTER_AVG:
      return "avg";
    case PNG_FILTER_PAETH:
      return "paeth";
  }
  return "all";
}

const char* StrategyName(int strategy) {
  switch (strategy) {
    case Z_FILTERED:
      return "filtered";
    case Z_HUFFMAN_ONLY:
      return "huffman";
    case Z_RLE:
      return "rle";
  }
  return "default";
}

// Size of one encoding; with `milliseconds`, the fastest of three runs.
size_t Encode(const PalettePicture& picture, const PngCompression* compression, double* milliseconds) {
  size_t size = 0;
  double fastest = 1e300;
  for (int run = 0; run < (milliseconds != nullptr ? 3 : 1); ++run) {
    std::vector<uint8_t> out;
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    const bool done = compression != nullptr ? EncodePngWith(picture, false, *compression, &out, &reason)
                                             : EncodePng(picture, false, &out, &reason);
    const double took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!done) {
      fprintf(stderr, "png_settings: %s\n", reason.c_str());
      exit(1);
    }
    size = out.size();
    fastest = std::min(fastest, took);
  }
  if (milliseconds != nullptr) *milliseconds = fastest;
  return size;
}

}  // namespace

int main() {
  const std::vector<GamePicture> games = GamePictures();
  std::vector<HeldPicture> held(games.size());
  for (size_t i = 0; i < games.size(); ++i) HoldGamePicture(&held[i], games[i]);
  HeldPicture random;
  {
    std::mt19937 generator(1);
    std::vector<uint8_t> indices(static_cast<size_t>(4096) * 4096);
    for (uint8_t& index : indices) index = static_cast<uint8_t>(generator() >> 30);
    Hold(&random, 4096, 4096, 4, indices);
  }

  std::vector<PngCompression> settings;
  for (int filters :
       {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH, PNG_ALL_FILTERS})
    for (int level : {1, 6, 9})
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE})
        settings.push_back({filters, level, strategy});

  // Sizes of every picture under every setting, and the best each picture got.
  std::vector<std::vector<size_t>> sizes(settings.size());
  std::vector<size_t> best(games.size(), SIZE_MAX);
  for (size_t s = 0; s < settings.size(); ++s)
    for (size_t i = 0; i < games.size(); ++i) {
      sizes[s].push_back(Encode(held[i].picture, &settings[s], nullptr));
      best[i] = std::min(best[i], sizes[s][i]);
    }

  printf(
      "setting                  game pictures: bytes, worst against the best   random 4096 x 4096: ms, "
      "bytes\n");
  auto row = [&](const char* label, const std::vector<size_t>& pictureSizes, double ms, size_t randomSize) {
    size_t total = 0;
    double worst = 0;
    for (size_t i = 0; i < games.size(); ++i) {
      total += pictureSizes[i];
      worst = std::max(worst, static_cast<double>(pictureSizes[i]) / best[i] - 1);
    }
    printf("%-24s %8zu  %+7.2f %%                               %8.1f  %9zu\n", label, total, worst * 100, ms,
           randomSize);
  };
  for (size_t s = 0; s < settings.size(); ++s) {
    double ms = 0;
    const size_t randomSize = Encode(random.picture, &settings[s], &ms);
    const std::string label = std::string(FilterName(settings[s].filters)) + " L" +
                              std::to_string(settings[s].level) + " " + StrategyName(settings[s].strategy);
    row(label.c_str(), sizes[s], ms, randomSize);
  }
  std::vector<size_t> chosen;
  for (const HeldPicture& h : held) chosen.push_back(Encode(h.picture, nullptr, nullptr));
  double ms = 0;
  const size_t randomSize = Encode(random.picture, nullptr, &ms);
  row("the converter's choice", chosen, ms, randomSize);
  return 0;
}
