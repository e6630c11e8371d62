#include "cli/bmp_encode.h"

#include <string.h>

#include "cli/messages.h"

bool BuildBmpHeaders(const PictureDescription& picture, uint8_t headers[kBmpHeadersSize],
                     std::string* reason) {
  const uint64_t width = static_cast<uint64_t>(picture.width);
  const uint64_t height = static_cast<uint64_t>(picture.height);
  const uint64_t fileSize = static_cast<uint64_t>(kBmpHeadersSize) + width * height;
  if (fileSize > 0xFFFFFFFFull) {
    *reason = TooLargeForBmp();
    return false;
  }
  WriteBitmapFileHeader(headers, static_cast<uint32_t>(fileSize), kBmpHeadersSize);
  // The plug-in's DIB: its header, then every palette entry.
  uint8_t* info = headers + kBitmapFileHeaderBytes;
  WriteBitmapHeader(info, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  // Blue, green, red and a zero byte an entry; past the picture's own, black.
  uint8_t* palette = info + kBitmapHeaderBytes;
  memset(palette, 0, 4 * kPaletteEntries);
  for (int entry = 0; entry < kPictureColourCount; ++entry) {
    palette[4 * entry] = picture.palette[entry].blue;
    palette[4 * entry + 1] = picture.palette[entry].green;
    palette[4 * entry + 2] = picture.palette[entry].red;
  }
  return true;
}
