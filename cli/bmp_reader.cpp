#include "cli/bmp_reader.h"

#include <string.h>

#include "formats/little_endian.h"

namespace {

const uint64_t kFileHeaderSize = 14;
const uint64_t kCoreHeaderSize = 12;
const int kPaletteLimit = 256;
// The most rows or columns, and the most bytes of RGBA pixels, that BMP
// readers take: larger headers are damaged files.
const uint64_t kLargestSide = uint64_t(1) << 24;
const uint64_t kLargestRgbaBytes = 0x7FFFFFFF;

enum Channel { kRed, kGreen, kBlue, kAlpha };

// The header's fields in order. A field the file ends before reads as 0
// and the position stays at the end, so a cut header fails the checks
// below rather than being read past.
struct Fields {
  const uint8_t* bytes;
  uint64_t size;
  uint64_t at;
};

uint32_t Take(Fields* fields, int count) {
  uint8_t field[4] = {0, 0, 0, 0};
  for (int i = 0; i < count && fields->at < fields->size; ++i) field[i] = fields->bytes[fields->at++];
  return ReadLittle32(field);
}

void Skip(Fields* fields, int words) {
  for (int i = 0; i < words; ++i) Take(fields, 4);
}

int HighestBit(uint32_t value) {
  int bit = -1;
  while (value != 0) {
    ++bit;
    value >>= 1;
  }
  return bit;
}

int CountBits(uint32_t value) {
  int count = 0;
  for (; value != 0; value &= value - 1) ++count;
  return count;
}

// A field of `bits` bits whose top bit is moved to bit 7 by `shift`,
// widened to 8 bits by repeating its bits (5 bits abcde give abcdeabc).
uint8_t Widen(uint32_t value, int shift, int bits) {
  static const unsigned kTimes[9] = {0, 0xFF, 0x55, 0x49, 0x11, 0x21, 0x41, 0x81, 0x01};
  static const int kDown[9] = {0, 0, 0, 1, 0, 2, 4, 6, 0};
  value = shift < 0 ? value << -shift : value >> shift;
  value >>= 8 - bits;
  return static_cast<uint8_t>((value * kTimes[bits]) >> kDown[bits]);
}

// The fields of a 16- or 32-bit file without bit fields; 0 for other depths.
void DefaultMasks(int bitCount, uint32_t masks[4], bool* alphaMayBeUnused) {
  if (bitCount == 16) {
    masks[kRed] = 31u << 10;
    masks[kGreen] = 31u << 5;
    masks[kBlue] = 31u;
  } else if (bitCount == 32) {
    masks[kRed] = 0xFFu << 16;
    masks[kGreen] = 0xFFu << 8;
    masks[kBlue] = 0xFFu;
    masks[kAlpha] = 0xFFu << 24;
    *alphaMayBeUnused = true;  // many writers leave the fourth byte 0
  } else {
    masks[kRed] = masks[kGreen] = masks[kBlue] = masks[kAlpha] = 0;
  }
}

// The header up to the palette: sizes, depth, compression and bit fields.
int ReadHeader(Fields* fields, int64_t* offset, int64_t* headerSize, uint32_t* width, int32_t* height,
               BmpLayout* layout, bool* alphaMayBeUnused) {
  Take(fields, 2);  // "BM"
  Take(fields, 4);  // the file's size, which writers get wrong
  Take(fields, 4);  // reserved
  *offset = static_cast<int32_t>(Take(fields, 4));
  *headerSize = static_cast<int32_t>(Take(fields, 4));
  uint32_t* masks = layout->masks;
  if (*offset < 0) return kBmpBadHeader;
  const int64_t size = *headerSize;
  if (size != 12 && size != 40 && size != 56 && size != 108 && size != 124) return kBmpUnknownHeader;
  if (size == 12) {
    *width = Take(fields, 2);
    *height = static_cast<int32_t>(Take(fields, 2));
  } else {
    *width = Take(fields, 4);
    *height = static_cast<int32_t>(Take(fields, 4));
  }
  if (Take(fields, 2) != 1) return kBmpBadHeader;  // planes
  layout->bitCount = static_cast<int>(Take(fields, 2));
  const int bitCount = layout->bitCount;
  if (size == 12) return kBmpOk;
  const int32_t compression = static_cast<int32_t>(Take(fields, 4));
  if (compression == 1 || compression == 2) return kBmpRunLengths;
  if (compression >= 4) return kBmpCompressed;
  const bool bitFields = compression == 3;
  if (bitFields && bitCount != 16 && bitCount != 32) return kBmpBadHeader;
  Skip(fields, 5);  // image size, resolutions, colours used and important
  if (size == 40 || size == 56) {
    if (size == 56) Skip(fields, 4);
    if (bitCount == 16 || bitCount == 32) {
      if (compression == 0) {
        DefaultMasks(bitCount, masks, alphaMayBeUnused);
      } else if (bitFields) {
        // After the header, as BI_BITFIELDS files have them.
        masks[kRed] = Take(fields, 4);
        masks[kGreen] = Take(fields, 4);
        masks[kBlue] = Take(fields, 4);
        if (masks[kRed] == masks[kGreen] && masks[kGreen] == masks[kBlue]) return kBmpBadHeader;
      } else {
        return kBmpBadHeader;
      }
    }
    return kBmpOk;
  }
  // Version 4 and 5 headers hold their fields, which count with bit fields.
  for (int channel = kRed; channel <= kAlpha; ++channel) masks[channel] = Take(fields, 4);
  if (compression == 0) DefaultMasks(bitCount, masks, alphaMayBeUnused);
  Skip(fields, 1 + 12);              // colour space and its end points and gammas
  if (size == 124) Skip(fields, 4);  // intent and profile
  return kBmpOk;
}

// The palette before the pixels, as many entries as fit between the header
// and the offset, each blue, green, red (and a fourth byte but in a core
// header).
int ReadPalette(Fields* fields, int64_t offset, int64_t headerSize, BmpLayout* layout) {
  const int entryBytes = headerSize == static_cast<int64_t>(kCoreHeaderSize) ? 3 : 4;
  const int64_t headerEnd = static_cast<int64_t>(kFileHeaderSize) + headerSize;
  const int64_t entries = (offset - headerEnd) / entryBytes;
  if (entries == 0 && offset != static_cast<int64_t>(fields->at)) return kBmpBadOffset;
  if (entries <= 0 || entries > kPaletteLimit) return kBmpBadPalette;
  for (int64_t i = 0; i < entries; ++i) {
    const uint32_t entry = Take(fields, entryBytes);
    uint8_t* rgba = layout->palette[i];
    rgba[0] = static_cast<uint8_t>(entry >> 16);
    rgba[1] = static_cast<uint8_t>(entry >> 8);
    rgba[2] = static_cast<uint8_t>(entry);
  }
  return kBmpOk;
}

int CheckMasks(BmpLayout* layout) {
  const uint32_t* masks = layout->masks;
  layout->plainBgra = layout->bitCount == 24 ||
                      (layout->bitCount == 32 && masks[kRed] == 0xFF0000u && masks[kGreen] == 0xFF00u &&
                       masks[kBlue] == 0xFFu && masks[kAlpha] == 0xFF000000u);
  if (layout->plainBgra) return kBmpOk;
  if (masks[kRed] == 0 || masks[kGreen] == 0 || masks[kBlue] == 0) return kBmpBadMasks;
  for (int channel = kRed; channel <= kAlpha; ++channel) {
    layout->shifts[channel] = HighestBit(masks[channel]) - 7;
    layout->bits[channel] = CountBits(masks[channel]);
    if (layout->bits[channel] > 8) return kBmpBadMasks;
  }
  return layout->bitCount == 16 || layout->bitCount == 32 ? kBmpOk : kBmpBadBitCount;
}

// Whether the fourth byte of every pixel of a 32-bit file is 0.
bool NoAlphaBitSet(const BmpLayout& layout, const uint8_t* bytes) {
  uint8_t any = 0;
  for (int y = 0; y < layout.height; ++y) {
    const uint8_t* row = bytes + layout.dataOffset + static_cast<uint64_t>(y) * layout.stride;
    for (int x = 0; x < layout.width; ++x) any |= row[4 * x + 3];
  }
  return any == 0;
}

}  // namespace

int ReadBmpLayout(const uint8_t* bytes, uint64_t size, int largestSide, BmpLayout* layout) {
  memset(layout, 0, sizeof *layout);
  for (int i = 0; i < kPaletteLimit; ++i) layout->palette[i][3] = 255;
  Fields fields = {bytes, size, 0};
  int64_t offset = 0, headerSize = 0;
  uint32_t width = 0;
  int32_t height = 0;
  bool alphaMayBeUnused = false;
  int result = ReadHeader(&fields, &offset, &headerSize, &width, &height, layout, &alphaMayBeUnused);
  if (result != kBmpOk) return result;
  // Rows go bottom-up when the height is positive, top-down when negative.
  const uint64_t rows = height < 0 ? uint64_t(0) - static_cast<uint64_t>(static_cast<int64_t>(height))
                                   : static_cast<uint64_t>(height);
  // The sides as stored, signed: a negative one is damage, refused below.
  if (static_cast<int32_t>(width) > largestSide || height > largestSide) {
    layout->width = static_cast<int32_t>(width);
    layout->height = height;
    return kBmpSideTooLarge;
  }
  if (width > kLargestSide || rows > kLargestSide || uint64_t(4) * width * rows > kLargestRgbaBytes)
    return kBmpTooLarge;
  layout->width = static_cast<int>(width);
  layout->height = static_cast<int>(rows);
  layout->bottomUp = height > 0;
  layout->dataOffset = static_cast<uint64_t>(offset);

  const int bitCount = layout->bitCount;
  const bool paletted = bitCount < (headerSize == static_cast<int64_t>(kCoreHeaderSize) ? 24 : 16);
  if (paletted) {
    result = ReadPalette(&fields, offset, headerSize, layout);
    if (result != kBmpOk) return result;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) return kBmpBadBitCount;
  } else {
    if (offset != static_cast<int64_t>(fields.at)) return kBmpBadOffset;
    result = CheckMasks(layout);
    if (result != kBmpOk) return result;
  }
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 7) / 8;
  layout->stride = (rowBytes + 3) & ~uint64_t(3);
  // The last row's padding may be left out; its pixels may not.
  if (width > 0 && rows > 0) {
    const uint64_t end = layout->stride * (rows - 1) + rowBytes;
    if (layout->dataOffset > size || end > size - layout->dataOffset) return kBmpDataShort;
  }
  layout->opaque = layout->masks[kAlpha] == 0 || (alphaMayBeUnused && NoAlphaBitSet(*layout, bytes));
  return kBmpOk;
}

void ReadBmpRow(const BmpLayout& layout, const uint8_t* bytes, int y, uint8_t* rgba) {
  const int fileRow = layout.bottomUp ? layout.height - 1 - y : y;
  const uint8_t* row = bytes + layout.dataOffset + static_cast<uint64_t>(fileRow) * layout.stride;
  const int width = layout.width;
  switch (layout.bitCount) {
    case 1:
    case 4:
    case 8: {
      const int bits = layout.bitCount;
      const int perByte = 8 / bits;
      for (int x = 0; x < width; ++x, rgba += 4) {
        const int shift = 8 - bits * (x % perByte + 1);
        const int index = (row[x / perByte] >> shift) & ((1 << bits) - 1);
        memcpy(rgba, layout.palette[index], 4);
      }
      return;
    }
    case 24:
      for (int x = 0; x < width; ++x, rgba += 4, row += 3) {
        rgba[0] = row[2];
        rgba[1] = row[1];
        rgba[2] = row[0];
        rgba[3] = 255;
      }
      return;
    default:
      break;
  }
  const int pixelBytes = layout.bitCount / 8;
  for (int x = 0; x < width; ++x, rgba += 4, row += pixelBytes) {
    if (layout.plainBgra) {
      rgba[0] = row[2];
      rgba[1] = row[1];
      rgba[2] = row[0];
      rgba[3] = layout.opaque ? 255 : row[3];
      continue;
    }
    const uint32_t value = pixelBytes == 2 ? ReadLittle16(row) : ReadLittle32(row);
    for (int channel = kRed; channel <= kBlue; ++channel)
      rgba[channel] = Widen(value & layout.masks[channel], layout.shifts[channel], layout.bits[channel]);
    rgba[3] =
        layout.opaque ? 255 : Widen(value & layout.masks[kAlpha], layout.shifts[kAlpha], layout.bits[kAlpha]);
  }
}
