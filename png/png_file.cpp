#include "png/png_file.h"

#include <png.h>
#include <setjmp.h>
#include <string.h>
#include <zlib.h>

// How the rows are compressed, as measured on synthesised game pictures
// (title screens, tiled fields, masked portraits, dithered photographs, text,
// sprites, icons) and on 4096 x 4096 random and tiled pictures
// (bench/png_settings prints the figures):
// - Row filters only hurt palette pictures: every filter but "none" made the
//   files larger (libpng's adaptive choice by 18-42 %), so none is used.
// - zlib level 9 gave the smallest files, and on 4096 x 4096 pictures took
//   100-180 ms, against 40-85 ms at level 6 for files up to 5 % larger.
// - Neither strategy wins everywhere: the default one is up to 12 % smaller
//   on some pictures, the filtered one up to 4 % on others. Pictures of a
//   size games use are compressed with both and the smaller file is kept;
//   the best of the two was within 0.2 % of the best setting of all for each.
namespace {

// The two ways rows are compressed; every picture the first way, and
// pictures up to kTryBothBelow packed bytes the second way too.
const PngCompression kSmallestOfLevelNine[2] = {{PNG_FILTER_NONE, Z_BEST_COMPRESSION, Z_DEFAULT_STRATEGY},
                                                {PNG_FILTER_NONE, Z_BEST_COMPRESSION, Z_FILTERED}};
// Pictures up to this many packed bytes are compressed both ways.
const uint64_t kTryBothBelow = 1u << 20;
// The largest IDAT chunk: fewer chunks keep large files small.
const uint64_t kLargestChunk = 1u << 20;

thread_local char pngError[128];

void OnPngError(png_structp png, png_const_charp message) {
  strncpy(pngError, message, sizeof pngError - 1);
  pngError[sizeof pngError - 1] = '\0';
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

uint64_t PackedRowBytes(uint64_t width, int depth) { return (width * static_cast<uint64_t>(depth) + 7) / 8; }

// One row of palette indices, leftmost pixel in the high bits of each byte.
void PackRow(const uint8_t* indices, uint64_t width, int depth, uint8_t* packed) {
  uint64_t x = 0;
  uint8_t* out = packed;
  if (depth == 4) {
    for (; x + 2 <= width; x += 2) *out++ = static_cast<uint8_t>(indices[x] << 4 | indices[x + 1]);
  } else if (depth == 2) {
    for (; x + 4 <= width; x += 4) {
      *out++ =
          static_cast<uint8_t>(indices[x] << 6 | indices[x + 1] << 4 | indices[x + 2] << 2 | indices[x + 3]);
    }
  } else {
    for (; x + 8 <= width; x += 8) {
      *out++ = static_cast<uint8_t>(indices[x] << 7 | indices[x + 1] << 6 | indices[x + 2] << 5 |
                                    indices[x + 3] << 4 | indices[x + 4] << 3 | indices[x + 5] << 2 |
                                    indices[x + 6] << 1 | indices[x + 7]);
    }
  }
  if (x < width) {  // the last, partly filled byte
    uint8_t last = 0;
    for (int shift = 8 - depth; x < width; ++x, shift -= depth)
      last |= static_cast<uint8_t>(indices[x] << shift);
    *out = last;
  }
}

struct PngJob {
  const PalettePicture* picture;
  bool transparentEntry;
  int depth;
  uint8_t* row;  // PackedRowBytes of the width
  PngCompression compression;
};

// Everything between setjmp and the end runs through libpng; a failure
// returns here through OnPngError, so nothing in this frame needs unwinding.
bool WriteRows(png_structp png, png_infop pngInfo, const PngJob& job, std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  const PalettePicture& picture = *job.picture;
  const uint64_t width = static_cast<uint64_t>(picture.width);
  const uint64_t rowBytes = PackedRowBytes(width, job.depth);
  const uint64_t packedBytes = (rowBytes + 1) * static_cast<uint64_t>(picture.height);
  png_set_write_fn(png, out, AppendBytes, FlushNothing);
  png_set_IHDR(png, pngInfo, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), job.depth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, job.compression.filters);
  png_set_compression_level(png, job.compression.level);
  png_set_compression_strategy(png, job.compression.strategy);
  png_set_compression_buffer_size(
      png, static_cast<size_t>(packedBytes + 1024 < kLargestChunk ? packedBytes + 1024 : kLargestChunk));
  png_color palette[kTransparentIndex + 1];
  for (int entry = 0; entry < picture.usedEntries; ++entry) {
    palette[entry].red = picture.palette[entry].red;
    palette[entry].green = picture.palette[entry].green;
    palette[entry].blue = picture.palette[entry].blue;
  }
  png_set_PLTE(png, pngInfo, palette, picture.usedEntries);
  png_byte alpha[kTransparentIndex + 1] = {255, 255, 255, 255, 0};
  if (job.transparentEntry && picture.usedEntries > kTransparentIndex) {
    png_set_tRNS(png, pngInfo, alpha, kTransparentIndex + 1, nullptr);
  }
  png_write_info(png, pngInfo);
  for (int y = 0; y < picture.height; ++y) {
    const uint64_t row = static_cast<uint64_t>(picture.order == kRowsBottomUp ? picture.height - 1 - y : y);
    PackRow(picture.pixels + row * picture.stride, width, job.depth, job.row);
    png_write_row(png, job.row);
  }
  png_write_end(png, pngInfo);
  return true;
}

bool EncodeWith(const PngJob& job, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) {
    strcpy(pngError, "cannot start the PNG encoder");
    return false;
  }
  png_infop pngInfo = png_create_info_struct(png);
  bool written = pngInfo != nullptr && WriteRows(png, pngInfo, job, out);
  png_destroy_write_struct(&png, pngInfo != nullptr ? &pngInfo : nullptr);
  return written;
}

}  // namespace

int PngBitDepth(int usedEntries) {
  if (usedEntries <= 2) return 1;
  if (usedEntries <= 4) return 2;
  return 4;
}

bool EncodePngWith(const PalettePicture& picture, bool transparentEntry, const PngCompression& compression,
                   std::vector<uint8_t>* out, std::string* reason) {
  pngError[0] = '\0';
  const int depth = PngBitDepth(picture.usedEntries);
  std::vector<uint8_t> row(static_cast<size_t>(PackedRowBytes(static_cast<uint64_t>(picture.width), depth)));
  const PngJob job = {&picture, transparentEntry, depth, row.data(), compression};
  if (!EncodeWith(job, out)) {
    *reason = std::string("PNG encoding failed: ") + pngError;
    return false;
  }
  return true;
}

bool EncodePng(const PalettePicture& picture, bool transparentEntry, std::vector<uint8_t>* out,
               std::string* reason) {
  std::vector<uint8_t> best;
  if (!EncodePngWith(picture, transparentEntry, kSmallestOfLevelNine[0], &best, reason)) return false;
  const uint64_t packedBytes =
      PackedRowBytes(static_cast<uint64_t>(picture.width), PngBitDepth(picture.usedEntries)) *
      static_cast<uint64_t>(picture.height);
  if (packedBytes < kTryBothBelow) {
    std::vector<uint8_t> other;
    if (!EncodePngWith(picture, transparentEntry, kSmallestOfLevelNine[1], &other, reason)) return false;
    if (other.size() < best.size()) best.swap(other);
  }
  out->insert(out->end(), best.begin(), best.end());
  return true;
}
