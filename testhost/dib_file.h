// Writes the two blocks a plug-in hands back (BITMAPINFO and pixels) as a
// .bmp file: a 14-byte BITMAPFILEHEADER, the header and palette, the pixels.
#pragma once

#include <stdint.h>
#include <windows.h>

struct DibSummary {
  int32_t width;
  int32_t height;
  int bitCount;
  uint32_t paletteEntries;
  uint64_t fileBytes;
};

// Locks both blocks, checks that they hold what the header says, writes the
// file and unlocks them again. Returns false with a message on stderr.
bool WriteDibFile(const char* path, HLOCAL bitmapInfo, HLOCAL bits, DibSummary* summary);
