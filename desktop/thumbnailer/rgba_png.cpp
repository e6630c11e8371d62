#include "desktop/thumbnailer/rgba_png.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const uint64_t kChunkFrame = 12;  // length, type and CRC around a chunk's data
const uint32_t kHeaderData = 13;
const uint8_t kZlibHead[2] = {0x78, 0x01};  // deflate, a 32 KiB window, no dictionary
const uint64_t kZlibFrame = 2 + 4;          // the head and the Adler-32 after the data

const int kBytesPerPixel = 4;

// Deflate's limits: a copy takes 3 to 258 bytes from at most 32 KiB back.
const uint64_t kShortestCopy = 3;
const uint64_t kLongestCopy = 258;
const uint64_t kFarthestCopy = 32768;
static_assert(kBytesPerPixel * static_cast<uint64_t>(kPngWidestRow) + 1 <= kFarthestCopy,
              "a row lies within a copy's reach of the next");

// Deflate's lengths and distances: code i stands for base[i] plus its
// extra bits.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Bits go out from the lowest up, as deflate packs them.
struct BitWriter {
  uint8_t* out;
  uint64_t bits;
  int count;
};

void PutBits(BitWriter* writer, uint32_t value, int count) {
  writer->bits |= static_cast<uint64_t>(value) << writer->count;
  writer->count += count;
  if (writer->count >= 32) {
    for (int i = 0; i < 4; ++i) *writer->out++ = static_cast<uint8_t>(writer->bits >> (8 * i));
    writer->bits >>= 32;
    writer->count -= 32;
  }
}

// The last bits, padded to a whole byte.
void FlushBits(BitWriter* writer) {
  while (writer->count > 0) {
    *writer->out++ = static_cast<uint8_t>(writer->bits);
    writer->bits >>= 8;
    writer->count -= 8;
  }
  writer->bits = 0;
  writer->count = 0;
}

uint32_t Reversed(uint32_t code, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return reversed;
}

// Deflate's fixed codes of the 288 literal and length symbols, bit-reversed
// as they are written, and the length code of each copy length.
struct FixedCodes {
  uint16_t code[288];
  uint8_t length[288];
  uint8_t lengthCode[kLongestCopy + 1];
};

void MakeFixedCodes(FixedCodes* codes) {
  for (uint32_t symbol = 0; symbol < 288; ++symbol) {
    uint32_t code = 0;
    int length = 0;
    if (symbol < 144) {
      code = 0x30 + symbol;
      length = 8;
    } else if (symbol < 256) {
      code = 0x190 + symbol - 144;
      length = 9;
    } else if (symbol < 280) {
      code = symbol - 256;
      length = 7;
    } else {
      code = 0xC0 + symbol - 280;
      length = 8;
    }
    codes->code[symbol] = static_cast<uint16_t>(Reversed(code, length));
    codes->length[symbol] = static_cast<uint8_t>(length);
  }
  int code = 0;
  for (uint64_t length = kShortestCopy; length <= kLongestCopy; ++length) {
    while (code < 28 && kLengthBase[code + 1] <= length) ++code;
    codes->lengthCode[length] = static_cast<uint8_t>(code);
  }
}

int DistanceCode(uint64_t distance) {
  int code = 29;
  while (kDistanceBase[code] > distance) --code;
  return code;
}

// What one copy distance costs to write, worked out once.
struct Distance {
  uint64_t bytes;
  uint32_t bits;  // the 5-bit code reversed, then its extra bits
  int count;
};

Distance MakeDistance(uint64_t distance) {
  const int code = DistanceCode(distance);
  const uint32_t extra = static_cast<uint32_t>(distance - kDistanceBase[code]);
  return Distance{distance, Reversed(static_cast<uint32_t>(code), 5) | extra << 5, 5 + kDistanceExtra[code]};
}

struct Encoder {
  BitWriter writer;
  FixedCodes codes;
};

void PutSymbol(Encoder* encoder, uint32_t symbol) {
  PutBits(&encoder->writer, encoder->codes.code[symbol], encoder->codes.length[symbol]);
}

// A copy of `length` bytes (at least kShortestCopy) from `distance` back, in
// as many pieces as deflate needs, none shorter than kShortestCopy.
void PutCopy(Encoder* encoder, uint64_t length, const Distance& distance) {
  while (length > 0) {
    uint64_t piece = length;
    if (piece > kLongestCopy)
      piece = length - kLongestCopy >= kShortestCopy ? kLongestCopy : length - kShortestCopy;
    const int code = encoder->codes.lengthCode[piece];
    PutSymbol(encoder, 257 + static_cast<uint32_t>(code));
    if (kLengthExtra[code] > 0)
      PutBits(&encoder->writer, static_cast<uint32_t>(piece - kLengthBase[code]), kLengthExtra[code]);
    PutBits(&encoder->writer, distance.bits, distance.count);
    length -= piece;
  }
}

uint32_t PixelAt(const uint8_t* row, int x) {
  uint32_t pixel;
  memcpy(&pixel, row + kBytesPerPixel * static_cast<uint64_t>(x), sizeof pixel);
  return pixel;
}

// One row that differs from the row above: its filter byte, then each
// stretch of pixels equal to the pixels left of them or above them as a
// copy of those, the longer of the two, and each other pixel as literals.
void PutRow(Encoder* encoder, const uint8_t* row, const uint8_t* above, int width, const Distance& left,
            const Distance& up) {
  PutSymbol(encoder, 0);  // filter type None
  int x = 0;
  while (x < width) {
    int leftRun = 0;
    if (x > 0) {
      const uint32_t before = PixelAt(row, x - 1);
      while (x + leftRun < width && PixelAt(row, x + leftRun) == before) ++leftRun;
    }
    int upRun = 0;
    if (above != nullptr) {
      while (x + upRun < width && PixelAt(row, x + upRun) == PixelAt(above, x + upRun)) ++upRun;
    }
    if (leftRun > 0 || upRun > 0) {
      const int run = leftRun >= upRun ? leftRun : upRun;
      PutCopy(encoder, kBytesPerPixel * static_cast<uint64_t>(run), leftRun >= upRun ? left : up);
      x += run;
      continue;
    }
    const uint8_t* bytes = row + kBytesPerPixel * static_cast<uint64_t>(x);
    for (int i = 0; i < kBytesPerPixel; ++i) PutSymbol(encoder, bytes[i]);
    ++x;
  }
}

void PutBig32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// Frames the `size` data bytes already at chunk + 8 as a chunk of `type`;
// returns the end of the chunk.
uint8_t* FrameChunk(uint8_t* chunk, const char* type, uint32_t size) {
  PutBig32(chunk, size);
  memcpy(chunk + 4, type, 4);
  const uLong crc = crc32_z(crc32(0, Z_NULL, 0), chunk + 4, 4 + static_cast<z_size_t>(size));
  PutBig32(chunk + 8 + size, static_cast<uint32_t>(crc));
  return chunk + 8 + size + 4;
}

// A row of `width` pixels stretched `factor` times across into `out`.
void StretchRow(const uint8_t* row, int width, int factor, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    for (int i = 0; i < factor; ++i) {
      memcpy(out, row, kBytesPerPixel);
      out += kBytesPerPixel;
    }
    row += kBytesPerPixel;
  }
}

// The zlib stream of the picture's rows, enlarged and each led by its
// filter byte, from `out` on; returns its end. The stream is one deflate
// block of the fixed codes. `scratch` holds two enlarged rows.
uint8_t* CompressRows(const RgbaPicture& picture, uint8_t* scratch, uint8_t* out) {
  const uint64_t sourceRowBytes = kBytesPerPixel * static_cast<uint64_t>(picture.width);
  const int width = picture.width * picture.factor;
  const uint64_t rowBytes = kBytesPerPixel * static_cast<uint64_t>(width);
  Encoder encoder;
  MakeFixedCodes(&encoder.codes);
  memcpy(out, kZlibHead, sizeof kZlibHead);
  encoder.writer = BitWriter{out + sizeof kZlibHead, 0, 0};
  PutBits(&encoder.writer, 1 | 1 << 1, 3);  // the last block, fixed codes
  const Distance left = MakeDistance(kBytesPerPixel);
  const Distance up = MakeDistance(rowBytes + 1);
  const uint8_t filter = 0;
  uLong adler = adler32(0, Z_NULL, 0);
  uLong rowAdler = adler;
  const uint8_t* above = nullptr;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels + sourceRowBytes * static_cast<uint64_t>(y);
    if (picture.factor > 1) {
      uint8_t* stretched = scratch + (y % 2) * rowBytes;
      StretchRow(row, picture.width, picture.factor, stretched);
      row = stretched;
    }
    if (above != nullptr && memcmp(row, above, rowBytes) == 0) {
      // The stream's last row again, filter byte and all.
      PutCopy(&encoder, rowBytes + 1, up);
    } else {
      PutRow(&encoder, row, above, width, left, up);
      rowAdler = adler32_z(adler32(adler32(0, Z_NULL, 0), &filter, 1), row, static_cast<z_size_t>(rowBytes));
    }
    // The rest of the row's block of rows: one copy that repeats it.
    if (picture.factor > 1) PutCopy(&encoder, (rowBytes + 1) * static_cast<uint64_t>(picture.factor - 1), up);
    for (int i = 0; i < picture.factor; ++i)
      adler = adler32_combine(adler, rowAdler, static_cast<z_off_t>(rowBytes + 1));
    above = row;
  }
  PutSymbol(&encoder, 256);  // the end of the block
  FlushBits(&encoder.writer);
  PutBig32(encoder.writer.out, static_cast<uint32_t>(adler));
  return encoder.writer.out + 4;
}

}  // namespace

bool EncodeRgbaPng(const RgbaPicture& picture, PngBytes* png) {
  png->bytes = nullptr;
  png->size = 0;
  if (picture.width < 1 || picture.height < 1 || picture.factor < 1 ||
      static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.factor) > kPngWidestRow)
    return false;
  const uint64_t width = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.factor);
  const uint64_t height = static_cast<uint64_t>(picture.height) * static_cast<uint64_t>(picture.factor);
  const uint64_t rowBytes = kBytesPerPixel * width;
  const uint64_t rawBytes = (rowBytes + 1) * height;
  // At most 9 bits a byte (a literal's longest code; a copy costs less than
  // the literals it stands for), the block's head and end, the padding.
  const uint64_t compressedBound = kZlibFrame + (9 * rawBytes + 3 + 7 + 7) / 8;
  if (compressedBound > 0x7FFFFFFFu) return false;  // a chunk's length has 31 bits
  const uint64_t idatAt = sizeof kSignature + kChunkFrame + kHeaderData;
  const uint64_t fileBound = idatAt + kChunkFrame + compressedBound + kChunkFrame;
  const uint64_t scratchBytes = picture.factor > 1 ? 2 * rowBytes : 0;
  uint8_t* file = static_cast<uint8_t*>(malloc(fileBound + scratchBytes));
  if (file == nullptr) return false;

  memcpy(file, kSignature, sizeof kSignature);
  uint8_t* header = file + sizeof kSignature;
  PutBig32(header + 8, static_cast<uint32_t>(width));
  PutBig32(header + 12, static_cast<uint32_t>(height));
  header[16] = 8;  // bits per sample
  header[17] = 6;  // RGBA
  header[18] = 0;  // deflate
  header[19] = 0;  // filter method 0
  header[20] = 0;  // not interlaced
  uint8_t* idat = FrameChunk(header, "IHDR", kHeaderData);
  const uint8_t* streamEnd = CompressRows(picture, file + fileBound, idat + 8);
  uint8_t* end = FrameChunk(idat, "IDAT", static_cast<uint32_t>(streamEnd - (idat + 8)));
  end = FrameChunk(end, "IEND", 0);
  png->bytes = file;
  png->size = static_cast<size_t>(end - file);
  return true;
}

void FreePngBytes(PngBytes* png) {
  free(png->bytes);
  png->bytes = nullptr;
  png->size = 0;
}
