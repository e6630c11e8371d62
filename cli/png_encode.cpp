/*
 * Encodes a decoded palette picture as an 8-bit palette PNG, appended to a byte vector instead of
 * a file. EncodePng owns the libpng structures and WriteRows makes the calls that can fail; an
 * error jumps from OnPngError back into WriteRows, which returns false so that EncodePng can clean
 * up. The message crosses that jump in a file-wide buffer, so two encodes must not run at once.
 */
#include "cli/png_encode.h"

#include <png.h>
#include <setjmp.h>
#include <string.h>

#include "formats/image_kind.h"
#include "host/plugin_api.h"

namespace {

char pngError[128];

void OnPngError(png_structp png, png_const_charp message) {
  strncpy(pngError, message, sizeof pngError - 1);
  // strncpy adds no terminator when the message fills the space it is given.
  pngError[sizeof pngError - 1] = '\0';
  // libpng requires that an error handler does not return to it.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Everything between setjmp and the end runs through libpng; a failure
// returns here through OnPngError, so nothing in this frame needs unwinding.
bool WriteRows(png_structp png, png_infop pngInfo, const DecodedPicture& picture, bool transparentEntry,
               std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, FlushNothing);
  png_set_IHDR(png, pngInfo, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // There is room for kTransparentIndex + 1 colours, so usedEntries must not exceed that.
  png_color palette[kTransparentIndex + 1];
  const uint8_t* quads = picture.info + kBitmapInfoHeaderSize;  // blue, green, red, reserved
  for (int entry = 0; entry < picture.usedEntries; ++entry) {
    palette[entry].red = quads[4 * entry + 2];
    palette[entry].green = quads[4 * entry + 1];
    palette[entry].blue = quads[4 * entry];
  }
  png_set_PLTE(png, pngInfo, palette, picture.usedEntries);
  png_byte alpha[kTransparentIndex + 1] = {255, 255, 255, 255, 0};
  // The alpha values run in palette order, and PNG allows no more of them than there are colours;
  // a palette that stops before the transparent entry therefore gets none.
  if (transparentEntry && picture.usedEntries > kTransparentIndex) {
    png_set_tRNS(png, pngInfo, alpha, kTransparentIndex + 1, nullptr);
  }
  png_write_info(png, pngInfo);
  const uint64_t width = static_cast<uint64_t>(picture.width);
  for (int y = 0; y < picture.height; ++y) {
    // The DIB holds the bottom row first.
    const uint64_t row = static_cast<uint64_t>(picture.height - 1 - y);
    // Rows lie `width` bytes apart with no padding. In a picture 4 wide and 3 high, y = 0 takes
    // row 2, at offset 8.
    png_write_row(png, const_cast<png_bytep>(picture.pixels + row * width));
  }
  png_write_end(png, pngInfo);
  return true;
}

}  // namespace

bool EncodePng(const DecodedPicture& picture, bool transparentEntry, std::vector<uint8_t>* out,
               std::string* reason) {
  pngError[0] = '\0';
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (png == nullptr) {
    *reason = "cannot start the PNG encoder";
    return false;
  }
  png_infop pngInfo = png_create_info_struct(png);
  bool written = pngInfo != nullptr && WriteRows(png, pngInfo, picture, transparentEntry, out);
  png_destroy_write_struct(&png, pngInfo != nullptr ? &pngInfo : nullptr);
  if (!written) *reason = std::string("PNG encoding failed: ") + pngError;
  return written;
}
