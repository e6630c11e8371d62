/*
 * Turns a locked BITMAPINFO block and a pixel block into a .bmp file. The sizes the header implies
 * are worked out first and compared with the sizes of the two blocks, and the output file is
 * created only once both fit. The summary is filled in last, after the file has been closed
 * without error. Both blocks still belong to the caller afterwards.
 */
#include "dib_file.h"

#include <stdio.h>
#include <string.h>

#include "formats/bitmap_header.h"

namespace {

const uint64_t kFileHeaderBytes = kBitmapFileHeaderBytes;

bool WriteAll(FILE* file, const void* data, uint64_t size) {
  return size == 0 || fwrite(data, 1, static_cast<size_t>(size), file) == size;
}

bool WriteLockedDib(const char* path, const uint8_t* info, uint64_t infoSize, const uint8_t* pixels,
                    uint64_t pixelsSize, DibSummary* summary) {
  BITMAPINFOHEADER header;
  if (infoSize < sizeof header) {
    fprintf(stderr, "spihost: the BITMAPINFO block holds only %llu bytes\n", (unsigned long long)infoSize);
    return false;
  }
  memcpy(&header, info, sizeof header);
  // A negative height is accepted, as it marks a top-down bitmap; a zero height or a width below 1
  // is refused.
  if (header.biSize < sizeof header || header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1) {
    fprintf(stderr, "spihost: the BITMAPINFOHEADER is not usable (size %lu, %ld x %ld, %u planes)\n",
            header.biSize, header.biWidth, header.biHeight, header.biPlanes);
    return false;
  }
  uint64_t paletteEntries = header.biClrUsed;
  // A zero biClrUsed means a full palette at up to 8 bits: 4 bits give 16 entries, or 64 bytes.
  if (paletteEntries == 0 && header.biBitCount <= 8) paletteEntries = 1ull << header.biBitCount;
  const uint64_t headerBytes = header.biSize + paletteEntries * 4;
  if (headerBytes > infoSize) {
    fprintf(stderr, "spihost: header and palette need %llu bytes, the block holds %llu\n",
            (unsigned long long)headerBytes, (unsigned long long)infoSize);
    return false;
  }
  // Widened before the sign changes, because the lowest 32-bit height has no positive 32-bit
  // counterpart.
  const uint64_t rows = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  const uint64_t stride = (static_cast<uint64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  const uint64_t imageBytes = stride * rows;
  if (imageBytes > pixelsSize) {
    fprintf(stderr, "spihost: the pixels need %llu bytes, the block holds %llu\n",
            (unsigned long long)imageBytes, (unsigned long long)pixelsSize);
    return false;
  }

  uint8_t fileHeader[kFileHeaderBytes];
  const uint64_t fileBytes = kFileHeaderBytes + headerBytes + imageBytes;
  // The last argument is where the pixels start: a 40-byte header with 256 colours gives 14 + 40 +
  // 1024 = 1078.
  WriteBitmapFileHeader(fileHeader, static_cast<uint32_t>(fileBytes),
                        static_cast<uint32_t>(kFileHeaderBytes + headerBytes));

  FILE* file = fopen(path, "wb");
  if (file == nullptr) {
    fprintf(stderr, "spihost: cannot create %s\n", path);
    return false;
  }
  // Only the computed sizes are written, so spare bytes at the end of either block stay out of the
  // file.
  bool written = WriteAll(file, fileHeader, sizeof fileHeader) && WriteAll(file, info, headerBytes) &&
                 WriteAll(file, pixels, imageBytes);
  // fclose comes first in the condition so that it runs even after a failed write; it can also
  // report an error from flushing buffered data.
  written = fclose(file) == 0 && written;
  if (!written) {
    fprintf(stderr, "spihost: cannot write %s\n", path);
    return false;
  }
  // The height keeps its sign, so a top-down bitmap reports a negative one.
  summary->width = header.biWidth;
  summary->height = header.biHeight;
  summary->bitCount = header.biBitCount;
  summary->paletteEntries = static_cast<uint32_t>(paletteEntries);
  summary->fileBytes = fileBytes;
  return true;
}

}  // namespace

bool WriteDibFile(const char* path, HLOCAL bitmapInfo, HLOCAL bits, DibSummary* summary) {
  const uint8_t* info = static_cast<const uint8_t*>(LocalLock(bitmapInfo));
  const uint8_t* pixels = static_cast<const uint8_t*>(LocalLock(bits));
  bool written = false;
  if (info == nullptr || pixels == nullptr) {
    fprintf(stderr, "spihost: the plug-in's blocks cannot be locked\n");
  } else {
    written = WriteLockedDib(path, info, LocalSize(bitmapInfo), pixels, LocalSize(bits), summary);
  }
  // Each block is unlocked only if its own lock succeeded, as one may fail without the other.
  if (info != nullptr) LocalUnlock(bitmapInfo);
  if (pixels != nullptr) LocalUnlock(bits);
  return written;
}
