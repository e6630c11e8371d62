#include "cli/bmp_encode.h"

#include <string.h>

#include "formats/image_kind.h"
#include "host/plugin_api.h"

namespace {

const uint64_t kFileHeaderSize = 14;
const uint64_t kInfoSize = kBitmapInfoHeaderSize + 4 * kPaletteEntries;  // header and palette

void PutLittle(uint8_t* p, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool EncodeBmp(const DecodedPicture& picture, std::vector<uint8_t>* out, std::string* reason) {
  const uint64_t pixelBytes = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
  const uint64_t dataOffset = kFileHeaderSize + kInfoSize;
  const uint64_t fileSize = dataOffset + pixelBytes;
  if (fileSize > 0xFFFFFFFFull) {
    *reason = "too large for a BMP file";
    return false;
  }
  const size_t start = out->size();
  out->resize(start + static_cast<size_t>(fileSize));
  uint8_t* file = out->data() + start;
  file[0] = 'B';
  file[1] = 'M';
  PutLittle(file + 2, fileSize, 4);
  PutLittle(file + 6, 0, 4);  // reserved
  PutLittle(file + 10, dataOffset, 4);
  memcpy(file + kFileHeaderSize, picture.info, static_cast<size_t>(kInfoSize));
  memcpy(file + dataOffset, picture.pixels, static_cast<size_t>(pixelBytes));
  return true;
}
