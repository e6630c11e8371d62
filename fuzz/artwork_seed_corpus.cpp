// Writes the artwork the artwork fuzzer starts from: a small picture of
// greys, green and clear pixels in every PNG and BMP layout the encoder's
// tests write, colourful and 1-bit pictures, and the damaged and hostile
// files the readers meet (cut short, garbled data, headers that promise
// more than their bytes). Small seeds go to the first folder; the few large
// ones, run once at full length, to the second: among them a download cut
// short, 131 KB declaring 1-bit 32767 x 32767 with half its rows.
//   dravello_artwork_fuzz_seeds SMALL_FOLDER LARGE_FOLDER
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/cli/artwork_files.h"

namespace {

struct Seed {
  std::string name;
  Bytes bytes;
};

bool Write(const std::string& folder, const Seed& seed) {
  const std::string path = folder + "/" + seed.name;
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written =
      seed.bytes.empty() || fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) == seed.bytes.size();
  return fclose(file) == 0 && written;
}

Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// 16 x 8 pixels: white and black for `values` 2; the four levels for 4;
// and green ones for 5; one clear pixel with `clear`.
ArtworkPixels Small(int values, bool clear) {
  Bytes levels(16 * 8);
  for (size_t i = 0; i < levels.size(); ++i) {
    const int value = static_cast<int>((i * 7 + i / 16) % values);
    levels[i] = static_cast<uint8_t>(values == 2 ? value * 3 : value);
  }
  ArtworkPixels art = ArtworkOfLevels(16, 8, levels, kArtGreen);
  if (clear) art.pixels[3] = kArtClear;
  return art;
}

// The most the layout's colours hold of the above.
ArtworkPixels SmallFor(ArtworkLayout layout) {
  const int colours = LayoutColours(layout);
  if (layout == kPngGreyAlpha) return Small(4, true);  // greys and alpha, no green
  if (colours < 4) return Small(2, false);
  if (colours < 5) return Small(4, false);
  return Small(5, colours >= 6 && LayoutHasAlpha(layout));
}

std::vector<Seed> SmallSeeds() {
  const ArtworkLayout layouts[] = {
      kPngPalette1,         kPngPalette2,  kPngPalette4, kPngPalette8, kPngGreyAlpha, kPngRgb, kPngRgba,
      kPngRgba16Interlaced, kBmp1,         kBmp4,        kBmp8,        kBmp24,        kBmp32,  kBmp16,
      kBmp16Fields,         kBmp24TopDown, kBmp32Opaque, kBmp32Fields, kBmpCore8};
  std::vector<Seed> seeds;
  for (ArtworkLayout layout : layouts)
    seeds.push_back({std::string("levels-") + LayoutName(layout) + LayoutExtension(layout),
                     MakeArtworkFile(SmallFor(layout), layout)});
  // Colours that are not grey, more than the few that are named; greys
  // between the levels.
  ArtworkPixels colourful = Small(4, false);
  for (size_t i = 0; i < colourful.pixels.size(); i += 3)
    colourful.pixels[i] = Rgba{static_cast<uint8_t>(i * 5), static_cast<uint8_t>(255 - i), 40, 255};
  colourful.pixels[1] = Rgba{100, 100, 100, 255};
  seeds.push_back({"colourful.png", MakeArtworkFile(colourful, kPngRgba)});
  seeds.push_back({"colourful.bmp", MakeArtworkFile(colourful, kBmp24)});
  // Damaged: cut short, garbled, headers over too few bytes.
  const Bytes png = MakeArtworkFile(Small(5, true), kPngRgba);
  const Bytes bmp = MakeArtworkFile(Small(4, false), kBmp24);
  seeds.push_back({"cut.png", Cut(png, png.size() / 2)});
  seeds.push_back({"cut.bmp", Cut(bmp, bmp.size() - 30)});
  seeds.push_back({"garbled.png", WithGarbledData(PngOfZeroRows(64, 64, 1, 0, false, 64, 1 + 64 / 8))});
  seeds.push_back({"text-chunk.png", WithChunkAfterHeader(png, "tEXt", 200)});
  seeds.push_back({"promises.png", PngOfZeroRows(32000, 32000, 8, 6, false, 1, 100)});
  seeds.push_back({"promises-interlaced.png", PngOfZeroRows(32000, 32000, 8, 6, true, 1, 100)});
  seeds.push_back({"promises.bmp", BmpHeadOnly(20000, 20000, 100)});
  // Rows there, or half of them, beyond the room taken at once; with a text
  // chunk, the file is long enough for the rows' inflation bound.
  seeds.push_back({"zeros-1bit.png", PngOfZeroRows(4096, 4096, 1, 0, false, 4096, 1 + 4096 / 8)});
  for (bool interlaced : {false, true}) {
    const Bytes half = PngOfZeroRows(4096, 4096, 1, 0, interlaced, 2048, 1 + 4096 / 8);
    const std::string name = interlaced ? "half-interlaced" : "half-1bit";
    seeds.push_back({name + ".png", half});
    seeds.push_back({name + "-text.png", WithChunkAfterHeader(half, "tEXt", 1500)});
  }
  return seeds;
}

std::vector<Seed> LargeSeeds() {
  // A download cut short: the rows deflate to 130 KB after a 70 KB text
  // chunk, and the file ends at 131 KB.
  const Bytes whole =
      WithChunkAfterHeader(PngOfZeroRows(32767, 32767, 1, 0, false, 32767, 1 + 32767 / 8), "tEXt", 70000);
  return {{"cut-32767.png", Cut(whole, 131 * 1024)}};
}

bool MakeFolder(const std::string& folder) { return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: dravello_artwork_fuzz_seeds SMALL_FOLDER LARGE_FOLDER\n");
    return 64;
  }
  const std::string small = argv[1], large = argv[2];
  if (!MakeFolder(small) || !MakeFolder(large)) {
    fprintf(stderr, "cannot make the seed folders\n");
    return 1;
  }
  for (const Seed& seed : SmallSeeds())
    if (!Write(small, seed)) return 1;
  for (const Seed& seed : LargeSeeds())
    if (!Write(large, seed)) return 1;
  return 0;
}
