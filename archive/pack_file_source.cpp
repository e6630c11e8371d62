/*
 * Reads a pack inside a larger file by adding `start` to each offset and seeking before every
 * read.
 */
#include "archive/pack_file_source.h"

namespace {

uint64_t ReadFromFile(void* context, uint64_t offset, void* destination, uint64_t count) {
  const PackFile* file = static_cast<const PackFile*>(context);
  if (!PlatformSeek(file->file, file->start + offset)) return 0;
  return PlatformRead(file->file, destination, count);
}

}  // namespace

PackSource FilePackSource(PackFile* file) {
  const uint64_t size = PlatformFileSize(file->file);
  // Compared first because the unsigned subtraction would wrap: size 100 with start 120 gives 0.
  return PackSource{file, size > file->start ? size - file->start : 0, ReadFromFile, nullptr};
}
