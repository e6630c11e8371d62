#include "cli/bmp_encode.h"

#include <string.h>

#include "formats/image_kind.h"
#include "host/plugin_api.h"

namespace {

const int kFileHeaderSize = 14;

void PutLittle(uint8_t* p, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool BuildBmpHeaders(const DecodedPicture& picture, uint8_t headers[kBmpHeadersSize], std::string* reason) {
  const uint64_t pixelBytes = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
  const uint64_t fileSize = static_cast<uint64_t>(kBmpHeadersSize) + pixelBytes;
  if (fileSize > 0xFFFFFFFFull) {
    *reason = "too large for a BMP file";
    return false;
  }
  headers[0] = 'B';
  headers[1] = 'M';
  PutLittle(headers + 2, fileSize, 4);
  PutLittle(headers + 6, 0, 4);  // reserved
  PutLittle(headers + 10, kBmpHeadersSize, 4);
  // The BITMAPINFO block as decoded, without the 4 bytes that follow its palette.
  memcpy(headers + kFileHeaderSize, picture.info, kBmpHeadersSize - kFileHeaderSize);
  return true;
}
