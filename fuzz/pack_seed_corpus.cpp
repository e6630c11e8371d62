// Writes the packs the pack fuzzer starts from: every kind and method with
// small picture-like entries, the borderline streams a packer can write, and
// damaged packs. Copies of some ask, through bytes 14 and 15 (name bytes 6
// and 7 of the first entry), for a failing allocation or a stopping callback.
//   dravello_pack_fuzz_seeds FOLDER
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_options.h"
#include "tests/fixtures/pack_builder.h"

namespace {

bool Write(const std::string& folder, const std::string& name, const Bytes& bytes) {
  std::string path = folder + "/" + name;
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

std::vector<PackFileSpec> Entries(PackMethod method) {
  return {{"title.pgd", PictureLikeBytes(600, 1), method},
          {"icon.pid", PictureLikeBytes(256, 2), method},
          {"e.dat", Bytes(), method},
          {"noise.bin", RandomBytes(40, 3), method}};
}

struct Seed {
  std::string name;
  Bytes pack;
};

std::vector<Seed> Seeds() {
  std::vector<Seed> seeds = {
      {"fpk-stored", BuildPack(PackFpk, Entries(PackStored))},
      {"fpk-lzss", BuildPack(PackFpk, Entries(PackLzss))},
      {"par-lzss", BuildPack(PackPar, Entries(PackLzss))},
      {"par-zlib", BuildPack(PackPar, Entries(PackZlib))},
      {"pva", BuildPack(PackPva, Entries(PackZlib))},
      {"par-mixed", BuildPack(PackPar, {{"a.pgd", PictureLikeBytes(300, 4), PackStored},
                                        {"b.pgd", PictureLikeBytes(300, 5), PackLzss},
                                        {"c.pgd", PictureLikeBytes(300, 6), PackZlib},
                                        {"b.pgd", Bytes(5, 9), PackStored}})},
      {"empty-pack", BuildPack(PackPar, {})},
  };
  // Damaged ones: a short table, data past the end, an unknown method, a
  // spoiled block CRC, a huge declared size.
  PackImage image = MakePackImage(PackPar, Entries(PackLzss));
  image.records[1].size += 9;
  seeds.push_back({"par-past-end", WritePack(image)});
  image = MakePackImage(PackPar, Entries(PackZlib));
  image.records[0].name[15] = 0xA0;
  seeds.push_back({"par-unknown-method", WritePack(image)});
  image = MakePackImage(PackPva, Entries(PackZlib));
  image.payloads[0][20] ^= 1;
  seeds.push_back({"pva-bad-crc", WritePack(image)});
  image = MakePackImage(PackPar, Entries(PackLzss));
  PutPackWord(image.payloads[0], 0, 0x7FFFFFFF);
  seeds.push_back({"par-huge-size", WritePack(image)});
  Bytes cut = BuildPack(PackPar, Entries(PackLzss));
  cut.resize(50);
  seeds.push_back({"par-cut", cut});
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: dravello_pack_fuzz_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return 1;
  bool ok = true;
  for (const Seed& seed : Seeds()) {
    ok = Write(folder, seed.name, seed.pack) && ok;
    if (seed.pack.size() <= kProgressByte) continue;
    // The same pack once with an allocation failing, once stopped.
    for (int way = 0; way < 3; ++way) {
      Bytes variant = seed.pack;
      variant[kSettingsByte] = SettingsByte(false, false, false, way, -1);
      variant[kProgressByte] = ProgressByte(kProgressStops, way + 1);
      ok = Write(folder, seed.name + "-way" + std::to_string(way), variant) && ok;
    }
  }
  if (!ok) fprintf(stderr, "dravello_pack_fuzz_seeds: cannot write the seeds to %s\n", argv[1]);
  return ok ? 0 : 1;
}
