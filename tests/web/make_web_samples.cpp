// make_web_samples FOLDER: the files the web page's tests and benchmark open,
// made from the project's sample pictures and packs:
//   FOLDER/samples/  every sample picture and sample pack;
//   FOLDER/damaged/  one good picture beside damaged and unknown files;
//   FOLDER/bench/    a stored FPK of about 40 KB holding 30 pictures, and
//                    larger pictures and a pack for timing each kind.
// Prints one line a file.
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testhost/sample_packs.h"
#include "testhost/sample_pictures.h"
#include "tests/fixtures/pack_builder.h"

namespace {

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr) written = fclose(file) == 0 && written;
  if (!written) fprintf(stderr, "make_web_samples: cannot write %s\n", path.c_str());
  return written;
}

bool WriteAll(const std::string& folder, const std::vector<SamplePicture>& files) {
  mkdir(folder.c_str(), 0755);
  for (const SamplePicture& file : files) {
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

std::vector<SamplePicture> DamagedFiles(const std::vector<SamplePicture>& pictures) {
  const Bytes gradient = Named(pictures, "gradient.pgd").bytes;

  Bytes wrongSize = gradient;
  PutLittle(wrongSize, 4, static_cast<uint32_t>(wrongSize.size() + 100), 4);

  // The size field agrees with the file, but the pixel data stop halfway.
  Bytes truncated(gradient.begin(), gradient.begin() + gradient.size() / 2);
  PutLittle(truncated, 4, static_cast<uint32_t>(truncated.size()), 4);

  // A header that declares the largest picture over 64 bytes of data.
  PgdFields huge;
  huge.width = 32760;
  huge.height = 32767;
  const Bytes hugeBytes = BuildPgdBytes(huge, Bytes(64, 0x1B));

  // A PAR whose second entry's zlib stream is spoilt; the others still open.
  std::vector<PackFileSpec> entries;
  for (const SamplePicture& picture : pictures)
    entries.push_back(PackFileSpec{picture.fileName, picture.bytes, PackZlib});
  PackImage image = MakePackImage(PackPar, entries);
  Bytes& spoilt = image.payloads[1];
  for (size_t i = spoilt.size() / 2; i < spoilt.size(); ++i) spoilt[i] ^= 0x5A;

  const std::string text = "Not a picture at all.\n";
  return {
      {"gradient.pgd", "a good picture among the damaged ones", gradient},
      {"wrong-size.pgd", "a PGD whose header's size is 100 bytes too large", wrongSize},
      {"truncated.pgd", "a PGD cut off halfway through its pixel data", truncated},
      {"huge.pgd", "a PGD header declaring 32760 x 32767 pixels over 64 bytes", hugeBytes},
      {"notes.txt", "no picture at all", Bytes(text.begin(), text.end())},
      {"spoilt.par", "a PAR whose second entry's stream is spoilt", WritePack(image)},
  };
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

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_web_samples FOLDER\n");
    return 64;
  }
  const std::string folder = argv[1];
  mkdir(folder.c_str(), 0755);
  std::vector<SamplePicture> samples = BuildSamplePictures();
  const std::vector<SamplePicture> packs = BuildSamplePacks(samples);
  const std::vector<SamplePicture> damaged = DamagedFiles(samples);
  const std::vector<SamplePicture> bench = BenchFiles(samples);
  samples.insert(samples.end(), packs.begin(), packs.end());
  return WriteAll(folder + "/samples", samples) && WriteAll(folder + "/damaged", damaged) &&
                 WriteAll(folder + "/bench", bench)
             ? 0
             : 1;
}
