// Artwork for the encoder: a PNG file through libpng, or a BMP file, read a
// row at a time into the levels of the encoder's colour rules. A file whose
// header promises more pixels than its data can give is refused before any
// room is taken for them, and so is one with a side beyond the 16-bit fields
// of a PGD header: a BMP file must hold every row's bytes; a PNG file's
// data must be able to inflate to its rows and, for a picture of more than
// a few million pixels, are inflated once into a small window to show that
// they do (a truncated file that declares 32767 x 32767 costs what its bytes
// inflate to, not a gigabyte of levels).
#pragma once

#include <stdint.h>

#include "artwork/artwork_levels.h"

// Why artwork could not be read. Each front end words it.
enum ArtworkReadResult {
  kArtworkRead = 0,
  kArtworkNotPngOrBmp,    // neither signature
  kArtworkPngFailed,      // libpng stopped, `pngMessage` saying why
  kArtworkPngDataShort,   // the file cannot hold the data of the rows its header promises
  kArtworkBmpFailed,      // `bmpResult` (bmp_reader.h) says why
  kArtworkSideTooLarge,   // a side, `width` or `height`, beyond what the handheld's formats hold
  kArtworkTooManyPixels,  // more pixels than the caller takes (`width` x `height`)
  kArtworkOutOfMemory,    // libpng's records could not be had
};

struct ArtworkFailure {
  int result;  // an ArtworkReadResult
  int bmpResult;
  int64_t width;
  int64_t height;
  char pngMessage[160];
};

// What libpng's message says when the file ends within a chunk, and before
// libpng has said anything.
extern const char kPngEndsEarly[];
extern const char kPngUnexpectedLayout[];

// Reads the `size` bytes of a PNG or BMP file (told by their first bytes)
// into *levels under `rules`, refusing a picture of more than
// `largestPixels` pixels before taking room for it. False with *failure
// saying why.
bool ReadArtworkLevels(const uint8_t* bytes, uint64_t size, const LevelRules& rules, uint64_t largestPixels,
                       ArtworkLevels* levels, ArtworkFailure* failure);
