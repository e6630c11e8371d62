#include "thumbnailer/rgba_png.h"

#include <png.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

namespace {

// The growing output; `failed` once memory ran out.
struct Output {
  PngBytes* png;
  size_t capacity;
  bool failed;
};

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
  Output* out = static_cast<Output*>(png_get_io_ptr(png));
  if (out->failed) return;
  if (out->png->size + length > out->capacity) {
    size_t capacity =
        out->capacity * 2 > out->png->size + length ? out->capacity * 2 : out->png->size + length;
    uint8_t* grown = static_cast<uint8_t*>(realloc(out->png->bytes, capacity));
    if (grown == nullptr) {
      out->failed = true;
      return;
    }
    out->png->bytes = grown;
    out->capacity = capacity;
  }
  memcpy(out->png->bytes + out->png->size, data, length);
  out->png->size += length;
}

void FlushNothing(png_structp) {}

// Between setjmp and the end only libpng runs; its errors come back here.
bool WriteRows(png_structp png, png_infop info, const uint8_t* rgba, int width, int height, Output* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, Append, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The factory that asked for the thumbnail stores it compressed its own
  // way; this file only has to be small and quick. Measured on the samples
  // at 256 pixels: zlib's fastest level without row filters took the fewest
  // instructions for files of 1-3 KB ("up" or "sub" filters, run-length or
  // Huffman-only strategies all took more; no compression a little less,
  // for files of 30-180 KB).
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgba + 4 * static_cast<size_t>(width) * static_cast<size_t>(y));
  png_write_end(png, info);
  return !out->failed;
}

}  // namespace

bool EncodeRgbaPng(const uint8_t* rgba, int width, int height, PngBytes* png) {
  png->bytes = nullptr;
  png->size = 0;
  Output out = {png, 0, false};
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (writer == nullptr) return false;
  png_infop info = png_create_info_struct(writer);
  const bool written = info != nullptr && WriteRows(writer, info, rgba, width, height, &out);
  png_destroy_write_struct(&writer, info != nullptr ? &info : nullptr);
  if (!written) FreePngBytes(png);
  return written;
}

void FreePngBytes(PngBytes* png) {
  free(png->bytes);
  png->bytes = nullptr;
  png->size = 0;
}
