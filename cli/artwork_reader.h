// Artwork for the encoder: a PNG file through libpng or a BMP file through
// stb_image, as 8-bit RGBA pixels.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct Artwork {
  int width;
  int height;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows from the top
};

// The largest side read: the 16-bit fields of a PGD header hold no more, so
// larger artwork is refused before its pixels take any memory.
const int kLargestArtworkSide = 32767;

// Reads `size` bytes of a PNG or BMP file (told by their first bytes). True
// with the pixels in *artwork, or false with the reason for the user.
bool ReadArtwork(const uint8_t* bytes, uint64_t size, Artwork* artwork, std::string* reason);
