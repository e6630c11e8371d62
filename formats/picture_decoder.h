// P/ECE pictures held in memory: PGD pictures, PID icons and PSP sprites.
//
// Two calls, after the manner of stb_image's info and load: DescribePicture
// says what the bytes are and how large the picture is; ConvertPicturePixels
// turns the bytes into one palette index per pixel, written into rows the
// caller owns. Nothing is kept between calls, nothing is allocated and no
// file is touched, so any number of threads may call at once.
#pragma once

#include <stdint.h>

#include "formats/picture_format.h"

// Results of the calls. Each front end turns them into its own codes or words.
enum PictureResult {
  kPictureOk = 0,
  kPictureNotRecognised = 1,  // none of the formats the settings look for
  kPictureSizeMismatch = 2,   // a PGD header whose size field is not the input's true size, and nothing else
  kPictureEmpty = 3,          // recognised, but without a single pixel (an empty file taken for a sprite)
  kPictureStopped = 4,        // the row callback asked to stop
  kPictureBadRows = 5,        // the caller's rows cannot hold the picture
};

// How the input's size takes part in recognition.
enum PictureSize {
  // Not known (a host's bytes in memory): only PGD pictures are recognised,
  // and their size field is not compared.
  kSizeNotKnown,
  // The whole input's size: a PGD's size field must equal it, and icons and
  // sprites are told by it.
  kSizeOfWholeInput,
  // Known for the icon and sprite tests only: the first bytes came from a
  // host's head, beside the file they belong to. A PGD's size field is not
  // compared.
  kSizeForHeaderless,
};

// What recognition looks for, and the colour of transparent pixels.
struct PictureSettings {
  uint32_t transparentColor;  // blue in bits 0-7, green 8-15, red 16-23
  bool iconSupport;           // 256-byte inputs are PID icons
  bool spriteSupport;         // inputs of a multiple of 24 bytes are PSP sprites
};

// The colour transparent pixels take unless the user chose another: pure
// green, in the layout of PictureSettings::transparentColor.
const uint32_t kDefaultTransparentColor = 0x0000FF00u;

// Palette indices a pixel can take: the four levels and the transparent one.
const int kPictureColourCount = kTransparentIndex + 1;

struct PictureColour {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  uint8_t alpha;  // 255 opaque, 0 fully transparent
};

struct PictureDescription {
  int result;           // kPictureOk when recognised (kPictureEmpty: recognised, nothing to convert)
  ImageKind kind;       // Pgd, Icon or Sprite
  int depth;            // 1 or 2
  bool masked;          // a mask plane follows the pixel data (2-bit PGD with mask flag 1)
  int width;            // a multiple of 8 (0 for the empty sprite)
  int height;           // 32 for an icon, 8 for a sprite
  uint64_t dataOffset;  // where the pixel data start in the input: 20 for a PGD, else 0
  uint64_t dataSize;    // bytes of pixel data (and mask plane) the picture calls for
  int usedEntries;      // palette entries its pixels can take: 2, 4 or 5
  // The colour of each index, every one opaque: 0 black; 1-3 the grey levels
  // (for a 1-bit picture 1 white, 2 and 3 black); 4 the transparent colour
  // for a masked PGD or a sprite, else black. Each front end lays it out in
  // its own order (picture_colours.h for 32-bit pixels).
  PictureColour palette[kPictureColourCount];
};

// Whether transparent pixels (index 4) can occur: a mask plane or a sprite.
inline bool PictureHasTransparency(const PictureDescription& picture) {
  return picture.masked || picture.kind == Sprite;
}

// Looks at the input's first `headSize` bytes (20 are enough) and, as
// `sizeUse` says, at its true size `trueSize`.
PictureDescription DescribePicture(const uint8_t* head, uint64_t headSize, uint64_t trueSize,
                                   PictureSize sizeUse, const PictureSettings& settings);

// Bytes of pixel data (and mask plane) a picture of the description's kind,
// depth, mask and size calls for; DescribePicture puts it in `dataSize`.
uint64_t PixelDataSize(const PictureDescription& picture);

// Bytes the caller's rows take: `height` rows of `stride` bytes, the last
// one only `width` bytes long.
uint64_t PictureRowsSize(const PictureDescription& picture, uint64_t stride);

enum PictureRowOrder { kRowsTopDown, kRowsBottomUp };

// Called after each row of a PGD picture or an icon (not for a sprite):
// `done` counts the rows converted so far less one (0 to `last`), `last` is
// height - 1. Anything but 0 stops the conversion.
typedef int (*PictureRowDone)(int done, int last, void* context);

// Where the indices go: `pixels` holds PictureRowsSize(picture, stride)
// bytes; each row is `width` indices (0 to 4), rows `stride` bytes apart, the
// picture's top row first (kRowsTopDown) or last (kRowsBottomUp).
struct PictureRows {
  uint8_t* pixels;
  uint64_t stride;
  PictureRowOrder order;
};

// Converts the picture `input` holds from its first byte on (the data start
// at picture.dataOffset); bytes of data missing at the end count as zero.
// With `invertLevels` each level v becomes 3 - v (1 - v for 1-bit), as the
// plug-in shows them by default. kPictureOk, kPictureStopped,
// kPictureEmpty, kPictureNotRecognised (the description says so) or
// kPictureBadRows (a stride narrower than the picture).
int ConvertPicturePixels(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                         bool invertLevels, const PictureRows& rows, PictureRowDone rowDone, void* context);

// The same for a caller that holds the pixel data alone: `data` starts at
// the picture's dataOffset.
int ConvertPictureData(const PictureDescription& picture, const uint8_t* data, uint64_t dataSize,
                       bool invertLevels, const PictureRows& rows, PictureRowDone rowDone, void* context);
