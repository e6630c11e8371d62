// What the host should get for an input, worked out plainly, pixel by pixel,
// from the file formats, so that the fuzzer can compare every answer of the
// library with it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "formats/module_records.h"
#include "settings/plugin_settings.h"

// What recognition looks at: the input's first bytes and, where a file is
// named, that file's size.
struct RecognitionInput {
  const uint8_t* head;
  uint64_t headSize;  // how many bytes there are at `head`
  bool compareSize;   // file input: the header's fileSize must match
  bool sizeKnown;     // a file is named, so the icon and sprite tests can see its size
  uint64_t size;
};

struct ExpectedPicture {
  bool recognised;
  ImageKind kind;
  int depth;
  bool masked;
  int width;
  int height;
  uint64_t dataOffset;
};

ExpectedPicture ExpectedRecognition(const RecognitionInput& input, const PluginSettingsRecord& settings);

inline uint64_t ExpectedPixelCount(const ExpectedPicture& picture) {
  return static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
}

// Bytes of pixel data (and mask plane) the picture calls for.
uint64_t ExpectedDataSize(const ExpectedPicture& picture);

// The palette index of every pixel, bottom row first, into `pixels`
// (ExpectedPixelCount bytes), from the `size` bytes of the whole input;
// bytes past its end count as zero.
void ExpectedPixels(const ExpectedPicture& picture, const uint8_t* input, uint64_t size, bool invertLevels,
                    uint8_t* pixels);
