// A palettised picture of the handheld as a PNG file of the smallest palette
// depth that holds the entries its kind can use. The converter and the web
// page write their PNG files through here, so both give the same bytes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/picture_decoder.h"

// The picture to write: one palette index a pixel, rows `stride` bytes
// apart, in the order `order` says; the first `usedEntries` entries of
// `palette` go into the file.
struct PalettePicture {
  int width;
  int height;
  int usedEntries;  // 2, 4 or 5
  const PictureColour* palette;
  const uint8_t* pixels;
  uint64_t stride;
  PictureRowOrder order;
};

// Bits per pixel of the PNG for a picture that uses `usedEntries` palette
// entries: 1 for 2 entries, 2 for 4, 4 for 5.
int PngBitDepth(int usedEntries);

// Runs job(context, i) once for every i below `count`, in any order and
// perhaps several at once, and returns when all have run. A front end that
// has threads gives one; without it the jobs run one after the other.
typedef void (*PngRunJobs)(void (*job)(void* context, int index), void* context, int count);

// How the rows are compressed: libdeflate's level (1 to 12), and the size
// the rows' pieces come near, each compressed on its own (the rows split
// evenly into as many pieces of about that size as fit; 0: one piece). The
// bytes depend on these alone, never on how the pieces run.
struct PngCompression {
  int level;
  uint64_t pieceBytes;
};

// What EncodePng takes for a picture of `packedBytes` bytes of packed rows:
// the slowest level and one piece for pictures of the sizes games use, a
// faster level in pieces for larger ones.
PngCompression PngCompressionForSize(uint64_t packedBytes);

// Appends the PNG file made with `compression` to *out, as EncodePng does.
// False with the reason on failure.
bool EncodePngWith(const PalettePicture& picture, bool transparentEntry, const PngCompression& compression,
                   std::vector<uint8_t>* out, std::string* reason, PngRunJobs run = nullptr);

// Appends the PNG file to *out: just the palette entries the picture can
// use, rows from the top packed at PngBitDepth; with `transparentEntry`,
// palette entry 4 (when used) fully transparent through a tRNS chunk,
// compressed as PngCompressionForSize says, the pieces through `run`. The
// same picture always gives the same bytes. False with the reason on
// failure.
bool EncodePng(const PalettePicture& picture, bool transparentEntry, std::vector<uint8_t>* out,
               std::string* reason, PngRunJobs run = nullptr);
