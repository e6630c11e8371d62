// The figures behind the converter's PNG compression: every level of
// libdeflate, in one piece and the slowest ones in pieces, run through the
// converter's own encoder, on the small pictures (the game pictures of
// bench/game_pictures.h and the sample pictures: file sizes) and on the
// three 4096 x 4096 pictures of LargePictures() (time and size, the pieces
// one after the other). Beside them, what EncodePng itself writes.
//   png_settings [RUNS]   (the large pictures' times: the fastest of RUNS, default 1)
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/game_pictures.h"
#include "formats/picture_decoder.h"
#include "png/png_file.h"
#include "testhost/sample_pictures.h"

namespace {

// A picture as the converter holds it after decoding: its description and
// one palette index a pixel, top row first.
struct HeldPicture {
  std::string name;
  Bytes file;
  PictureDescription description;
  std::vector<uint8_t> pixels;
  PalettePicture picture;
};

// Decodes `file` as the converter does, with the default settings, icons
// and sprites recognised.
HeldPicture Hold(const std::string& name, const Bytes& file) {
  HeldPicture held;
  held.name = name;
  held.file = file;
  const PictureSettings settings = {0x00FF00u, true, true};
  held.description =
      DescribePicture(held.file.data(), held.file.size(), held.file.size(), kSizeOfWholeInput, settings);
  if (held.description.result != kPictureOk) {
    fprintf(stderr, "png_settings: %s is not recognised\n", name.c_str());
    exit(1);
  }
  const PictureDescription& d = held.description;
  held.pixels.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height));
  const PictureRows rows = {held.pixels.data(), static_cast<uint64_t>(d.width), kRowsTopDown};
  if (ConvertPicturePixels(d, held.file.data(), held.file.size(), true, rows, nullptr, nullptr) !=
      kPictureOk) {
    fprintf(stderr, "png_settings: %s does not convert\n", name.c_str());
    exit(1);
  }
  held.picture = PalettePicture{d.width,           d.height,    d.usedEntries, d.palette, held.pixels.data(),
                                uint64_t(d.width), kRowsTopDown};
  return held;
}

// Size of one encoding (null `compression`: EncodePng's own choice); with
// `milliseconds`, the fastest of `runs`.
size_t Encode(const PalettePicture& picture, const PngCompression* compression, int runs,
              double* milliseconds) {
  size_t size = 0;
  double fastest = 1e300;
  for (int run = 0; run < runs; ++run) {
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

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
  std::vector<HeldPicture> small;
  for (const GamePicture& p : GamePictures()) small.push_back(Hold(p.name, GamePictureFile(p)));
  for (const SamplePicture& p : BuildSamplePictures()) small.push_back(Hold("sample-" + p.fileName, p.bytes));
  std::vector<HeldPicture> large;
  for (const GamePicture& p : LargePictures()) large.push_back(Hold(p.name, GamePictureFile(p)));

  std::vector<PngCompression> settings;
  for (int level = 1; level <= 12; ++level) settings.push_back({level, 0});
  for (uint64_t piece : {256u << 10, 1u << 20})
    for (int level = 10; level <= 12; ++level) settings.push_back({level, piece});

  // Sizes of every small picture under every setting (the last: EncodePng's
  // choice), and the best each got.
  std::vector<std::vector<size_t>> sizes(settings.size() + 1);
  std::vector<size_t> best(small.size(), SIZE_MAX);
  for (size_t s = 0; s <= settings.size(); ++s)
    for (size_t i = 0; i < small.size(); ++i) {
      sizes[s].push_back(Encode(small[i].picture, s < settings.size() ? &settings[s] : nullptr, 1, nullptr));
      best[i] = std::min(best[i], sizes[s][i]);
    }

  printf("%-26s %-30s", "setting", "small pictures: bytes, worst");
  for (const HeldPicture& h : large) printf("  %-24s", (h.name + " 4096 x 4096").c_str());
  printf("\n%-26s %-30s", "", "against the best setting");
  for (size_t i = 0; i < large.size(); ++i) printf("  %10s %13s", "ms", "bytes");
  printf("\n");
  for (size_t s = 0; s <= settings.size(); ++s) {
    size_t total = 0;
    double worst = 0;
    for (size_t i = 0; i < small.size(); ++i) {
      total += sizes[s][i];
      worst = std::max(worst, static_cast<double>(sizes[s][i]) / best[i] - 1);
    }
    std::string label = "the converter's choice";
    if (s < settings.size()) {
      label = "libdeflate " + std::to_string(settings[s].level);
      if (settings[s].pieceBytes != 0)
        label += ", " + std::to_string(settings[s].pieceBytes >> 10) + " KiB pieces";
    }
    printf("%-26s %8zu  %+7.2f %%            ", label.c_str(), total, worst * 100);
    for (const HeldPicture& h : large) {
      double ms = 0;
      const size_t size = Encode(h.picture, s < settings.size() ? &settings[s] : nullptr, runs, &ms);
      printf("  %10.1f %13zu", ms, size);
    }
    printf("\n");
    fflush(stdout);
  }
  return 0;
}
