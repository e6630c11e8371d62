#include "cli/artwork_reader.h"

#include <png.h>
#include <setjmp.h>
#include <stb_image.h>
#include <stdio.h>
#include <string.h>

#include "cli/messages.h"

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool TooLarge(int width, int height, std::string* reason) {
  if (width <= kLargestArtworkSide && height <= kLargestArtworkSide) return false;
  *reason = "the picture is " + SizeText(width, height) + " pixels, beyond the " +
            std::to_string(kLargestArtworkSide) + " a side that the handheld's formats hold";
  return true;
}

// libpng's reading with the transforms that give 8-bit RGBA of the values
// as stored: palettes and low-bit greys expanded, tRNS chunks turned into
// alpha, 16-bit samples cut to their high byte, no gamma correction (the
// greys of the artwork are its levels, whatever gAMA chunk an editor wrote).
// Between setjmp and the end of each step only libpng runs and only plain
// values live, so that libpng's longjmp on an error skips nothing.
struct PngInput {
  const uint8_t* bytes;
  uint64_t size;
  uint64_t at;
  char message[160];
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
  PngInput* input = static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > input->size - input->at) png_error(png, "the file ends early");
  memcpy(out, input->bytes + input->at, count);
  input->at += count;
}

void OnPngError(png_structp png, png_const_charp message) {
  PngInput* input = static_cast<PngInput*>(png_get_error_ptr(png));
  snprintf(input->message, sizeof input->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The header and the transforms; false when libpng stopped.
bool ReadPngHead(png_structp png, png_infop info, uint32_t* width, uint32_t* height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool ReadPngRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

bool ReadPng(const uint8_t* bytes, uint64_t size, Artwork* artwork, std::string* reason) {
  PngInput input = {bytes, size, 0, "unexpected layout"};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, OnPngError, OnPngWarning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *reason = "out of memory";
    return false;
  }
  png_set_read_fn(png, &input, ReadPngBytes);
  // The sides are checked here; libpng's own limit is higher.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  uint32_t width = 0, height = 0;
  bool done = ReadPngHead(png, info, &width, &height);
  if (done && TooLarge(static_cast<int>(width), static_cast<int>(height), reason)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  std::vector<png_bytep> rows;
  if (done) {
    artwork->width = static_cast<int>(width);
    artwork->height = static_cast<int>(height);
    artwork->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (uint32_t y = 0; y < height; ++y)
      rows.push_back(artwork->rgba.data() + static_cast<size_t>(y) * width * 4);
    done = ReadPngRows(png, info, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!done) {
    *reason = std::string("damaged PNG file (") + input.message + ")";
    artwork->rgba.clear();
  }
  return done;
}

// stb_image's BMP reader: 1, 4, 8, 16, 24 and 32 bits, bottom-up and
// top-down rows, alpha where the file has it.
bool ReadBmp(const uint8_t* bytes, uint64_t size, Artwork* artwork, std::string* reason) {
  if (size > 0x7FFFFFFF) {
    *reason = "the BMP file is too large to read";
    return false;
  }
  const int length = static_cast<int>(size);
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes, length, &width, &height, &channels)) {
    *reason = std::string("damaged or unsupported BMP file (") + stbi_failure_reason() + ")";
    return false;
  }
  if (TooLarge(width, height, reason)) return false;
  uint8_t* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
  if (pixels == nullptr) {
    *reason = std::string("damaged or unsupported BMP file (") + stbi_failure_reason() + ")";
    return false;
  }
  artwork->width = width;
  artwork->height = height;
  artwork->rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace

bool ReadArtwork(const uint8_t* bytes, uint64_t size, Artwork* artwork, std::string* reason) {
  reason->clear();
  artwork->width = artwork->height = 0;
  artwork->rgba.clear();
  if (size >= sizeof kPngSignature && memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
    return ReadPng(bytes, size, artwork, reason);
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ReadBmp(bytes, size, artwork, reason);
  *reason = "not a PNG or BMP file";
  return false;
}
