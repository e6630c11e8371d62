// The headers of an 8-bit, bottom-up DIB with all 256 palette entries, as
// the image plug-in hands a picture to a viewer and as the converter and
// the test hosts write it into a BMP file: the 40-byte BITMAPINFOHEADER
// (the palette follows it) and the 14-byte file header before it. Written
// byte by byte, little-endian, with no Windows type.
#pragma once

#include <stdint.h>

#include "formats/little_endian.h"

const int kBitmapHeaderBytes = 40;
const int kBitmapFileHeaderBytes = 14;

// The BITMAPINFOHEADER of a `width` x `height` picture of one palette index
// a pixel, rows bottom-up and padded to 4 bytes, every palette entry used:
// all 40 bytes, the fields not named here 0.
inline void WriteBitmapHeader(uint8_t* out, uint32_t width, uint32_t height) {
  for (int i = 0; i < kBitmapHeaderBytes; ++i) out[i] = 0;
  StoreLittle32(out + 0, kBitmapHeaderBytes);
  StoreLittle32(out + 4, width);
  StoreLittle32(out + 8, height);  // positive: bottom-up
  StoreLittle16(out + 12, 1);      // planes
  StoreLittle16(out + 14, 8);      // bits per pixel; compression 0, BI_RGB
  StoreLittle32(out + 20, ((width + 3) & ~3u) * height);
  StoreLittle32(out + 32, 256);  // palette entries
}

// The file header of a BMP file of `fileSize` bytes whose pixels start
// `pixelOffset` bytes into it.
inline void WriteBitmapFileHeader(uint8_t* out, uint32_t fileSize, uint32_t pixelOffset) {
  for (int i = 0; i < kBitmapFileHeaderBytes; ++i) out[i] = 0;
  out[0] = 'B';
  out[1] = 'M';
  StoreLittle32(out + 2, fileSize);
  StoreLittle32(out + 10, pixelOffset);
}
