#include "cli/bmp_encode.h"

#include <string.h>

namespace {

const int kFileHeaderSize = 14;
const int kInfoHeaderSize = 40;

void PutLittle(uint8_t* p, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool BuildBmpHeaders(const PictureDescription& picture, uint8_t headers[kBmpHeadersSize],
                     std::string* reason) {
  const uint64_t width = static_cast<uint64_t>(picture.width);
  const uint64_t height = static_cast<uint64_t>(picture.height);
  const uint64_t fileSize = static_cast<uint64_t>(kBmpHeadersSize) + width * height;
  if (fileSize > 0xFFFFFFFFull) {
    *reason = "too large for a BMP file";
    return false;
  }
  memset(headers, 0, kBmpHeadersSize);
  headers[0] = 'B';
  headers[1] = 'M';
  PutLittle(headers + 2, fileSize, 4);
  PutLittle(headers + 10, kBmpHeadersSize, 4);
  // The BITMAPINFOHEADER of the plug-in's DIB: 8 bits a pixel, rows bottom-up,
  // every palette entry listed.
  uint8_t* info = headers + kFileHeaderSize;
  PutLittle(info + 0, kInfoHeaderSize, 4);
  PutLittle(info + 4, width, 4);
  PutLittle(info + 8, height, 4);
  PutLittle(info + 12, 1, 2);  // planes
  PutLittle(info + 14, 8, 2);  // bits per pixel
  PutLittle(info + 20, ((width + 3) & ~uint64_t(3)) * height, 4);
  PutLittle(info + 32, kPaletteEntries, 4);
  // Blue, green, red and a zero byte an entry; past the picture's own, black.
  uint8_t* palette = info + kInfoHeaderSize;
  for (int entry = 0; entry < kPictureColourCount; ++entry) {
    palette[4 * entry] = picture.palette[entry].blue;
    palette[4 * entry + 1] = picture.palette[entry].green;
    palette[4 * entry + 2] = picture.palette[entry].red;
  }
  return true;
}
