// Artwork files of our own for the encoder's tests: PNG files of every
// colour type through libpng, and BMP files of 1, 4, 8, 16, 24 and 32 bits
// and the header versions written byte by byte.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/fixtures/picture_builders.h"

struct Rgba {
  uint8_t red, green, blue, alpha;
  bool operator==(const Rgba& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
};

struct ArtworkPixels {
  int width;
  int height;
  std::vector<Rgba> pixels;  // rows from the top
};

// How a file holds the pixels. A palette or grey layout holds only the
// colours it can: the caller picks one that fits.
enum ArtworkLayout {
  kPngPalette1,
  kPngPalette2,
  kPngPalette4,
  kPngPalette8,
  kPngGreyAlpha,
  kPngRgb,
  kPngRgba,
  kPngRgba16Interlaced,  // 16 bits a sample, Adam7, and a gAMA chunk of 1.0 that must not change the greys
  kBmp1,
  kBmp4,
  kBmp8,
  kBmp24,
  kBmp32,
  kBmp16,         // 5 bits a colour: only black and white are exact
  kBmp16Fields,   // 5-6-5 bit fields after the header: only black and white are exact
  kBmp24TopDown,  // a negative height: rows from the top
  kBmp32Opaque,   // the fourth bytes all 0, as many writers leave them: opaque
  kBmp32Fields,   // a version 5 header with red, green, blue and alpha fields, in that byte order
  kBmpCore8,      // the 12-byte core header, 3-byte palette entries
};

const char* LayoutName(ArtworkLayout layout);
const char* LayoutExtension(ArtworkLayout layout);  // ".png" or ".bmp"
// Colours the layout holds at most (256 for the direct ones), and whether
// it keeps alpha.
int LayoutColours(ArtworkLayout layout);
bool LayoutHasAlpha(ArtworkLayout layout);

Bytes MakeArtworkFile(const ArtworkPixels& art, ArtworkLayout layout);

// The colour of a device level with the default inversion (0 white, 3
// black), and the colour of a transparent pixel in a layout: pure green, or
// alpha 0 where the layout has no room for green.
Rgba LevelColour(int level);
const Rgba kArtGreen = {0, 255, 0, 255};
const Rgba kArtClear = {0, 0, 0, 0};

// Artwork of `levels` (0-3, or 4 for transparent) drawn as greys and
// `transparent`.
ArtworkPixels ArtworkOfLevels(int width, int height, const Bytes& levels, Rgba transparent);

// Hostile and damaged files, for the readers' limits.
// A PNG file whose header says `width` x `height`, and whose pixel data are
// `rows` rows of `rowBytes` zero bytes (a filter byte each included),
// compressed as tightly as zlib can.
Bytes PngOfZeroRows(uint32_t width, uint32_t height, int depth, int colourType, bool interlaced, size_t rows,
                    size_t rowBytes);
// `png` with a chunk of `type` and `bytes` bytes of text after its header.
Bytes WithChunkAfterHeader(const Bytes& png, const char* type, size_t bytes);
// `png` (as PngOfZeroRows makes it) whose image data start with two bytes
// that are no zlib header, its CRC made good again.
Bytes WithGarbledData(Bytes png);
// A 24-bit BMP header for `width` x `height` followed by `dataBytes` bytes.
Bytes BmpHeadOnly(uint32_t width, uint32_t height, size_t dataBytes);
