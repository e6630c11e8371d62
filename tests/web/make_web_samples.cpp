// make_web_samples FOLDER [--many N]: the files the web page's tests and
// benchmark open, made from the project's sample pictures and packs:
//   FOLDER/samples/  every sample picture and sample pack;
//   FOLDER/damaged/  one good picture beside damaged, unknown and awkward
//                    files and packs;
//   FOLDER/folder/   a folder as a user's holds one: pictures by their
//                    extensions, a pack by its content, other files, a
//                    sub-folder;
//   FOLDER/huge.pgd  a header declaring the largest picture over 64 bytes;
//   FOLDER/artwork/  PNG and BMP artwork for encode, good, awkward and
//                    damaged;
//   FOLDER/bench/    a stored FPK of about 40 KB holding 30 pictures, and
//                    larger pictures and a pack for timing each kind;
//   FOLDER/many/     with --many, N small pictures and packs in one folder.
// Prints one line a file.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testhost/sample_packs.h"
#include "testhost/sample_pictures.h"
#include "tests/cli/artwork_files.h"
#include "tests/fixtures/pack_builder.h"

namespace {

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr) written = fclose(file) == 0 && written;
  if (!written) fprintf(stderr, "make_web_samples: cannot write %s\n", path.c_str());
  return written;
}

// Writes the files into `folder`; a file name may hold one sub-folder.
bool WriteAll(const std::string& folder, const std::vector<SamplePicture>& files) {
  mkdir(folder.c_str(), 0755);
  for (const SamplePicture& file : files) {
    const size_t slash = file.fileName.find('/');
    if (slash != std::string::npos) mkdir((folder + "/" + file.fileName.substr(0, slash)).c_str(), 0755);
    if (!WriteFile(folder + "/" + file.fileName, file.bytes)) return false;
    printf("%s/%s: %s, %zu bytes\n", folder.c_str(), file.fileName.c_str(), file.description.c_str(),
           file.bytes.size());
  }
  return true;
}

const SamplePicture& Named(const std::vector<SamplePicture>& pictures, const std::string& name) {
  for (const SamplePicture& picture : pictures)
    if (picture.fileName == name) return picture;
  return pictures.front();
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<SamplePicture> DamagedFiles(const std::vector<SamplePicture>& pictures, const Bytes& fpk) {
  const Bytes gradient = Named(pictures, "gradient.pgd").bytes;

  Bytes wrongSize = gradient;
  PutLittle(wrongSize, 4, static_cast<uint32_t>(wrongSize.size() + 100), 4);

  // The size field agrees with the file, but the pixel data stop a quarter
  // short (a file with less than half of them is refused as damaged).
  Bytes truncated(gradient.begin(), gradient.end() - (gradient.size() - 20) / 4);
  PutLittle(truncated, 4, static_cast<uint32_t>(truncated.size()), 4);

  // A PAR whose second entry's zlib stream is spoilt; the others still open.
  std::vector<PackFileSpec> entries;
  for (const SamplePicture& picture : pictures)
    entries.push_back(PackFileSpec{picture.fileName, picture.bytes, PackZlib});
  PackImage image = MakePackImage(PackPar, entries);
  Bytes& spoilt = image.payloads[1];
  for (size_t i = spoilt.size() / 2; i < spoilt.size(); ++i) spoilt[i] ^= 0x5A;

  // The first 3000 bytes of a pack: its table points past the end. 3000 is
  // a multiple of 24, the size of a sprite.
  const Bytes cut(fpk.begin(), fpk.begin() + 3000);

  // An entry whose method byte is none the handheld's tools write.
  PackImage unknown =
      MakePackImage(PackPar, {{"mono.pgd", Named(pictures, "mono.pgd").bytes, PackStored},
                              {"odd.pgd", Named(pictures, "gradient.pgd").bytes, PackStored}});
  unknown.records[1].name[kPackNameBytes - 1] = 0xA0;

  const Bytes sound = TextBytes(std::string(1000, 'w'));
  return {
      {"good.pgd", "a good picture among the damaged ones", gradient},
      {"wrong-size.pgd", "a PGD whose header's size is 100 bytes too large", wrongSize},
      {"truncated.pgd", "a PGD whose pixel data stop a quarter short", truncated},
      {"notes.txt", "no picture at all", TextBytes("Not a picture at all.\n")},
      {"empty.pgd", "an empty file", Bytes()},
      {"spoilt.par", "a PAR whose second entry's stream is spoilt", WritePack(image)},
      {"cut.fpk", "the first 3000 bytes of an FPK", cut},
      {"unknown.par", "a PAR with an entry of an unknown method", WritePack(unknown)},
      {"sounds.fpk", "an FPK holding no picture", BuildPack(PackFpk, {{"se.wav", sound, PackStored}})},
      {"icons.par", "a PAR holding an icon only",
       BuildPack(PackPar, {{"face.pid", Named(pictures, "icon.pid").bytes, PackLzss}})},
      {"twins.fpk", "an FPK of two entries of the same name",
       BuildPack(PackFpk, {{"a.pgd", gradient, PackStored},
                           {"a.pgd", Named(pictures, "mono.pgd").bytes, PackStored}})},
      {"kamyu.pgd", "a PGD beside a PID of the same name", Named(pictures, "masked.pgd").bytes},
      {"kamyu.pid", "a PID beside a PGD of the same name", Named(pictures, "icon.pid").bytes},
  };
}

// A user's folder: pictures named for their kinds, a pack whatever its name
// (an entry named in Japanese), files that are neither, and a sub-folder.
std::vector<SamplePicture> FolderFiles(const std::vector<SamplePicture>& pictures) {
  // "画像.pgd" in code page 932.
  const std::string japanese = "\x89\xE6\x91\x9C.pgd";
  const Bytes game = BuildPack(PackFpk, {{japanese, Named(pictures, "mono.pgd").bytes, PackLzss},
                                         {"hero.psp", Named(pictures, "sprite.psp").bytes, PackStored}});
  return {
      {"_7.pgd", "a picture whose name sorts before _69.pgd", Named(pictures, "mono.pgd").bytes},
      {"_69.pgd", "a picture whose name sorts after _7.pgd", Named(pictures, "gradient.pgd").bytes},
      {"icon.pid", "an icon, taken from the folder with icons on", Named(pictures, "icon.pid").bytes},
      {"notes.pgd", "text named as a picture", TextBytes("Not a picture either.\n")},
      {"readme.txt", "text, left out", TextBytes("A folder of pictures.\n")},
      {"sprite.bin", "a sprite by its size, left out for its name", Named(pictures, "sprite.psp").bytes},
      {"game.dat", "an FPK named otherwise", game},
      {"sub/deep.pgd", "a picture in a sub-folder", Named(pictures, "masked.pgd").bytes},
  };
}

// `count` small files in one folder, of every kind as a game's folder holds
// them: mostly loose pictures, some icons and sprites, a pack now and then.
std::vector<SamplePicture> ManyFiles(const std::vector<SamplePicture>& pictures,
                                     const std::vector<SamplePicture>& packs, int count) {
  std::vector<SamplePicture> files;
  for (int i = 0; i < count; ++i) {
    const SamplePicture& source =
        i % 50 == 49 ? packs[(i / 50) % packs.size()] : pictures[i % pictures.size()];
    char name[32];
    snprintf(name, sizeof name, "f%04d_%s", i, source.fileName.c_str());
    files.push_back({name, source.description, source.bytes});
  }
  return files;
}

// 30 pictures of every kind, stored: a pack of about 40 KB.
std::vector<SamplePicture> BenchPack(const std::vector<SamplePicture>& pictures) {
  std::vector<PackFileSpec> entries;
  for (int copy = 0; entries.size() < 30; ++copy) {
    for (const SamplePicture& picture : pictures) {
      char name[17];
      snprintf(name, sizeof name, "%02d%s", copy, picture.fileName.c_str());
      entries.push_back(PackFileSpec{name, picture.bytes, PackStored});
    }
  }
  return {{"bench40k.fpk", "FPK pack of 30 stored pictures", BuildPack(PackFpk, entries)}};
}

// Levels that neither repeat nor run long, as in a dithered photograph.
Bytes NoisyLevels(size_t count, int values, uint32_t seed) {
  Bytes levels(count);
  for (size_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    levels[i] = static_cast<uint8_t>((seed >> 16) % values);
  }
  return levels;
}

// The benchmark's files: a stored FPK of 30 pictures of every kind (about
// 40 KB), pictures of each kind large enough to time, and a pack of one
// large picture, LZSS and zlib.
std::vector<SamplePicture> BenchFiles(const std::vector<SamplePicture>& pictures) {
  const int side = 1024;
  const size_t area = static_cast<size_t>(side) * side;
  const Bytes shown = NoisyLevels(area, 2, 7);
  Bytes large = BuildPgd2(side, side, NoisyLevels(area, 4, 1));
  const Bytes largeSprite = BuildSprite(side, NoisyLevels(side * 8, 4, 3), NoisyLevels(side * 8, 2, 4));
  std::vector<PackFileSpec> packed = {{"lzss.pgd", large, PackLzss}, {"zlib.pgd", large, PackZlib}};
  std::vector<SamplePicture> files = BenchPack(pictures);
  files.push_back({"large.pgd", "2-bit PGD, 1024 x 1024 of noise", large});
  files.push_back({"large-masked.pgd", "masked 2-bit PGD, 1024 x 1024 of noise",
                   BuildPgd2(side, side, NoisyLevels(area, 4, 2), &shown)});
  files.push_back({"large-mono.pgd", "1-bit PGD, 1024 x 1024 of noise", BuildPgd1(side, side, shown)});
  files.push_back({"large.psp", "PSP sprite, 1024 x 8 of noise", largeSprite});
  files.push_back({"large.par", "PAR of the large PGD, LZSS and zlib", BuildPack(PackPar, packed)});
  return files;
}

}  // namespace

// Levels 0-3 in a pattern, with `transparent` pixels (4) every `every`
// pixels when `every` is not 0.
Bytes PatternOfLevels(int width, int height, int every) {
  Bytes levels;
  for (int i = 0; i < width * height; ++i)
    levels.push_back(every != 0 && i % every == every - 1 ? 4 : (i / 3 + i / width) % 4);
  return levels;
}

// An 80 x 40 picture in colours, as a photograph or a drawing in colour is:
// a band of greys at the top, every other pixel in a hue of the rainbow.
ArtworkPixels ColourfulArtwork() {
  ArtworkPixels art{80, 40, {}};
  for (int y = 0; y < art.height; ++y) {
    for (int x = 0; x < art.width; ++x) {
      const uint8_t grey = static_cast<uint8_t>(x * 255 / 79);
      const uint8_t rise = static_cast<uint8_t>(x * 3 % 256);
      const uint8_t fall = static_cast<uint8_t>(255 - rise);
      const Rgba hues[3] = {{255, rise, 0, 255}, {fall, 255, rise, 255}, {0, fall, 255, 255}};
      art.pixels.push_back(y < 4 ? Rgba{grey, grey, grey, 255} : hues[(x + y) % 3]);
    }
  }
  return art;
}

// Artwork for encode: pictures each kind can be made of (8 high for a
// sprite, 32 x 32 for an icon), with and without transparency; a width that
// is no multiple of 8; greys between the levels; pictures in colours; two
// files of one stem; a Japanese name; damaged and unknown files.
std::vector<SamplePicture> ArtworkFiles() {
  ArtworkPixels between = ArtworkOfLevels(16, 8, PatternOfLevels(16, 8, 0), kArtClear);
  between.pixels[20] = Rgba{100, 100, 100, 255};
  between.pixels[70] = Rgba{200, 200, 200, 255};
  // Two colours that are not greys, as a sketch marked in red and blue.
  ArtworkPixels marked = ArtworkOfLevels(16, 8, PatternOfLevels(16, 8, 0), kArtClear);
  for (const int at : {3, 40, 41, 90}) marked.pixels[at] = Rgba{255, 0, 0, 255};
  for (const int at : {100, 127}) marked.pixels[at] = Rgba{0, 0, 255, 255};
  Bytes cut = MakeArtworkFile(ArtworkOfLevels(64, 8, PatternOfLevels(64, 8, 0), kArtClear), kPngRgb);
  cut.resize(cut.size() - 40);
  Bytes badBmp = MakeArtworkFile(ArtworkOfLevels(16, 8, PatternOfLevels(16, 8, 0), kArtClear), kBmp24);
  PutLittle(badBmp, 28, 7, 2);  // 7 bits a pixel
  const auto art = [](int width, int height, int every, Rgba transparent, ArtworkLayout layout) {
    return MakeArtworkFile(ArtworkOfLevels(width, height, PatternOfLevels(width, height, every), transparent),
                           layout);
  };
  return {
      {"grey.png", "16 x 8 greys, a 4-bit palette", art(16, 8, 0, kArtClear, kPngPalette4)},
      {"grey.bmp", "16 x 8 greys, 24 bits", art(16, 8, 0, kArtClear, kBmp24)},
      {"clear.png", "16 x 8 with transparent pixels", art(16, 8, 5, kArtClear, kPngRgba)},
      {"face.bmp", "32 x 32 greys, 8 bits", art(32, 32, 0, kArtClear, kBmp8)},
      {"face-green.png", "32 x 32 with green pixels", art(32, 32, 7, kArtGreen, kPngRgb)},
      {"odd.png", "12 x 8 greys", art(12, 8, 0, kArtClear, kPngRgb)},
      {"odd-clear.png", "12 x 8 with transparent pixels", art(12, 8, 4, kArtClear, kPngRgba)},
      {"between.png", "16 x 8 with two greys between the levels", MakeArtworkFile(between, kPngRgb)},
      {"marked.png", "16 x 8 greys with four red and two blue pixels", MakeArtworkFile(marked, kPngRgb)},
      {"colours.png", "80 x 40 in colours, greys at the top", MakeArtworkFile(ColourfulArtwork(), kPngRgb)},
      {"\xE7\x94\xBB\xE5\x83\x8F.png", "a Japanese name", art(16, 8, 0, kArtClear, kPngPalette2)},
      {"cut.png", "a PNG cut short", cut},
      {"bad.bmp", "a BMP of 7 bits a pixel", badBmp},
      {"notes.txt", "no artwork", TextBytes("Not artwork.\n")},
  };
}

// A header that declares the largest picture over 64 bytes of data.
SamplePicture HugePicture() {
  PgdFields huge;
  huge.width = 32760;
  huge.height = 32767;
  return {"huge.pgd", "a PGD header declaring 32760 x 32767 pixels over 64 bytes",
          BuildPgdBytes(huge, Bytes(64, 0x1B))};
}

int main(int argc, char** argv) {
  const bool many = argc == 4 && std::string(argv[2]) == "--many";
  if (argc != 2 && !many) {
    fprintf(stderr, "usage: make_web_samples FOLDER [--many N]\n");
    return 64;
  }
  const std::string folder = argv[1];
  mkdir(folder.c_str(), 0755);
  std::vector<SamplePicture> samples = BuildSamplePictures();
  const std::vector<SamplePicture> packs = BuildSamplePacks(samples);
  const std::vector<SamplePicture> damaged = DamagedFiles(samples, Named(packs, "pictures.fpk").bytes);
  const std::vector<SamplePicture> bench = BenchFiles(samples);
  const std::vector<SamplePicture> manyFiles =
      many ? ManyFiles(samples, packs, atoi(argv[3])) : std::vector<SamplePicture>();
  const std::vector<SamplePicture> pictures = samples;
  samples.insert(samples.end(), packs.begin(), packs.end());
  return WriteAll(folder + "/samples", samples) && WriteAll(folder + "/damaged", damaged) &&
                 WriteAll(folder + "/folder", FolderFiles(pictures)) && WriteAll(folder, {HugePicture()}) &&
                 WriteAll(folder + "/artwork", ArtworkFiles()) && WriteAll(folder + "/bench", bench) &&
                 (!many || WriteAll(folder + "/many", manyFiles))
             ? 0
             : 1;
}
