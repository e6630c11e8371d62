// Thumbnails of the handheld's pictures and packs, shared by the desktop
// front ends: the Linux thumbnailer and the Explorer thumbnail handler.
//
// A picture is shown as the converter shows it with its default settings
// (levels inverted, so that level 0 is white), its transparent pixels
// transparent. A pack is shown by its first picture: the first entry, in
// the order of its table, that is a picture by the same rules as a loose
// file. A picture that fits the square is enlarged by the largest whole
// factor that still fits, each pixel becoming a block of equal pixels, so
// that the handheld's small pictures stay sharp; a larger one is reduced to
// fit, each pixel of the thumbnail the average of the pixels it covers.
//
// The input is read through a PackSource, so that a pack is read only as far
// as its table and its first picture: a caller wraps its file or stream.
#pragma once

#include <stdint.h>

#include "file_types/file_types.h"
#include "formats/picture_colours.h"
#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"

enum ThumbnailResult {
  kThumbnailOk = 0,
  kThumbnailNotRecognised = 1,  // neither a picture nor a pack
  kThumbnailNoPicture = 2,      // a pack without a picture in it, or a picture without pixels
  kThumbnailDamaged =
      3,  // a PGD whose size field is not its size; a pack whose table or pictures are damaged
  kThumbnailTooLarge = 4,  // a picture of more than kThumbnailMostPixels pixels
  kThumbnailOutOfMemory = 5,
  kThumbnailCannotRead = 6,  // the source gave fewer bytes than it holds
  kThumbnailBadSide = 7,     // a side outside 1 to kThumbnailLargestSide
};

// Pictures of up to 4096 x 4096 pixels are made into thumbnails; larger ones
// would take more memory than a thumbnail is worth.
const uint64_t kThumbnailMostPixels = 4096u * 4096u;
const int kThumbnailLargestSide = 4096;

// width x height pixels of 4 bytes, rows from the top, 4 x width bytes
// apart, in the order asked; alpha is straight (not premultiplied), 0 for
// transparent pixels.
struct Thumbnail {
  int width;
  int height;
  uint8_t* pixels;
};

// Makes the thumbnail of the input `source` reads, named `name` (a file's
// name or null, see PictureSettingsForName in file_types/file_types.h), to fit a square of `side`
// pixels. kThumbnailOk with *thumbnail filled (free it with FreeThumbnail),
// else another ThumbnailResult with *thumbnail empty.
int MakeThumbnail(const PackSource& source, const char* name, int side, PixelByteOrder order,
                  Thumbnail* thumbnail);
void FreeThumbnail(Thumbnail* thumbnail);

// The same thumbnail with its enlargement left to the caller (one that can
// write the blocks of equal pixels more cheaply than copy them): a picture
// that fits the square comes at its own size, with *factor the whole factor
// MakeThumbnail enlarges it by; a reduced one as MakeThumbnail makes it,
// *factor 1.
int MakeUnenlargedThumbnail(const PackSource& source, const char* name, int side, PixelByteOrder order,
                            Thumbnail* thumbnail, int* factor);

// The size of the thumbnail of a width x height picture in a square of
// `side` pixels (both at least 1), as MakeThumbnail makes it.
void ThumbnailSize(int width, int height, int side, int* thumbnailWidth, int* thumbnailHeight);
