#include "cli/artwork_reader.h"

#include <png.h>
#include <stb_image.h>
#include <string.h>

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::string SideText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

bool TooLarge(int width, int height, std::string* reason) {
  if (width <= kLargestArtworkSide && height <= kLargestArtworkSide) return false;
  *reason = "the picture is " + SideText(width, height) + " pixels, beyond the " +
            std::to_string(kLargestArtworkSide) + " a side that the handheld's formats hold";
  return true;
}

// libpng's simplified reading: every colour type and depth, palettes and
// tRNS chunks, as 8-bit RGBA.
bool ReadPng(const uint8_t* bytes, uint64_t size, Artwork* artwork, std::string* reason) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, static_cast<size_t>(size))) {
    *reason = std::string("damaged PNG file (") + image.message + ")";
    return false;
  }
  if (image.width == 0 || image.height == 0 ||
      TooLarge(static_cast<int>(image.width > 0x7FFFFFFFu ? 0x7FFFFFFFu : image.width),
               static_cast<int>(image.height > 0x7FFFFFFFu ? 0x7FFFFFFFu : image.height), reason)) {
    if (reason->empty()) *reason = "the PNG file holds no pixels";
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  artwork->width = static_cast<int>(image.width);
  artwork->height = static_cast<int>(image.height);
  artwork->rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, artwork->rgba.data(), 0, nullptr)) {
    *reason = std::string("damaged PNG file (") + image.message + ")";
    png_image_free(&image);
    return false;
  }
  return true;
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
