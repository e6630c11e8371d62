// libFuzzer target over the thumbnail maker (the Linux thumbnailer's and the
// Explorer thumbnail handler's): each input is made into a thumbnail from a
// source that reads it as a file does, which may declare more bytes than the
// input holds (zeros after it, as a sparse file has them: the input's last
// byte times 16 MiB more), and, when it declares none, from memory too,
// which must give the same answer and pixels. The input's first byte picks
// the name (none, or ending in .pgd, .pid, .psp) and the side. A thumbnail
// fits its square; nothing is left allocated; and under the stage's memory
// limit (-malloc_limit_mb) no input may take room its bytes do not justify.
#include <string.h>

#include "fuzz/fuzz_check.h"
#include "platform/platform_testing.h"
#include "thumbnail_maker/thumbnail.h"

namespace {

struct SparseFile {
  const uint8_t* data;
  size_t size;
};

uint64_t ReadSparse(void* context, uint64_t offset, void* destination, uint64_t count) {
  const SparseFile& file = *static_cast<const SparseFile*>(context);
  uint8_t* out = static_cast<uint8_t*>(destination);
  const uint64_t fromData =
      offset >= file.size ? 0 : (count < file.size - offset ? count : file.size - offset);
  if (fromData > 0) memcpy(out, file.data + offset, fromData);
  memset(out + fromData, 0, count - fromData);
  return count;
}

const char* const kNames[] = {nullptr, "title.pgd", "face.pid", "walk.psp"};
const int kSides[] = {128, 256, 37, 1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* name = kNames[data[0] & 3];
  const int side = kSides[(data[0] >> 2) & 3];
  const uint64_t extra = static_cast<uint64_t>(data[size - 1]) << 24;
  SparseFile file = {data, size};
  const PackSource source = {&file, size + extra, ReadSparse, nullptr};
  Thumbnail thumbnail;
  const int result = MakeThumbnail(source, name, side, kPixelsRgba, &thumbnail);
  FUZZ_CHECK(result >= kThumbnailOk && result <= kThumbnailBadSide);
  if (result == kThumbnailOk) {
    FUZZ_CHECK(thumbnail.width >= 1 && thumbnail.width <= side);
    FUZZ_CHECK(thumbnail.height >= 1 && thumbnail.height <= side);
  }
  if (extra == 0) {
    Thumbnail same;
    const int inMemory = MakeThumbnail(MemoryPackSource(data, size), name, side, kPixelsRgba, &same);
    FUZZ_CHECK(inMemory == result);
    if (result == kThumbnailOk) {
      FUZZ_CHECK(same.width == thumbnail.width && same.height == thumbnail.height);
      FUZZ_CHECK(memcmp(same.pixels, thumbnail.pixels, 4 * static_cast<size_t>(same.width) * same.height) ==
                 0);
      FreeThumbnail(&same);
    }
  }
  if (result == kThumbnailOk) FreeThumbnail(&thumbnail);
  FUZZ_CHECK(PlatformLiveAllocations() == 0);
  return 0;
}
