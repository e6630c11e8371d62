/*
 * Builds three in-memory packs from the same pictures, each in its own format. They are returned
 * as SamplePicture records, so the code that writes pictures to disk can write packs too.
 */
#include "sample_packs.h"

#include "tests/fixtures/pack_builder.h"

namespace {

std::vector<PackFileSpec> Entries(const std::vector<SamplePicture>& pictures, PackMethod even,
                                  PackMethod odd) {
  std::vector<PackFileSpec> files;
  // The position picks the method: entries 0, 2 and 4 get the even one, 1 and 3 the odd one.
  // Passing the same method twice makes a uniform pack.
  for (size_t i = 0; i < pictures.size(); ++i)
    files.push_back(PackFileSpec{pictures[i].fileName, pictures[i].bytes, i % 2 == 0 ? even : odd});
  return files;
}

}  // namespace

std::vector<SamplePicture> BuildSamplePacks(const std::vector<SamplePicture>& pictures) {
  return {
      {"pictures.par", "PAR pack: LZSS and zlib entries in turn",
       BuildPack(PackPar, Entries(pictures, PackLzss, PackZlib))},
      {"pictures.pva", "PVA pack: every entry a zlib block with CRC-32 checks",
       BuildPack(PackPva, Entries(pictures, PackZlib, PackZlib))},
      {"pictures.fpk", "FPK pack: every entry stored",
       BuildPack(PackFpk, Entries(pictures, PackStored, PackStored))},
  };
}
