#include "cli/decode_picture.h"

#include <stdlib.h>
#include <string.h>

#include "cli/file_system.h"
#include "cli/messages.h"

bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason) {
  std::string message;
  if (ReadWholeFile(path, bytes, &message) == kFileOk) return true;
  *reason = "cannot be read: " + message;
  return false;
}

PictureDescription DescribeInput(const uint8_t* bytes, uint64_t size, const PictureSettings& settings) {
  return DescribePicture(bytes, size, size, kSizeOfWholeInput, settings);
}

bool IsConvertible(const PictureDescription& description) { return description.result == kPictureOk; }

bool DecodePicture(const PictureDescription& description, const uint8_t* bytes, uint64_t size,
                   bool invertLevels, PictureRowDone rowDone, DecodedPicture* picture, std::string* reason) {
  memset(picture, 0, sizeof *picture);
  if (!IsConvertible(description)) {
    *reason = PictureFailure(description.result);
    return false;
  }
  const uint64_t stride = static_cast<uint64_t>(description.width);
  const uint64_t pixelBytes = PictureRowsSize(description, stride);
  if (pixelBytes > SIZE_MAX) {
    *reason = kOutOfMemory;
    return false;
  }
  uint8_t* pixels = static_cast<uint8_t*>(malloc(static_cast<size_t>(pixelBytes)));
  if (pixels == nullptr) {
    *reason = kOutOfMemory;
    return false;
  }
  const PictureRows rows = {pixels, stride, kRowsBottomUp};
  const int result = ConvertPicturePixels(description, bytes, size, invertLevels, rows, rowDone, nullptr);
  if (result != kPictureOk) {
    free(pixels);
    *reason = PictureFailure(result);
    return false;
  }
  picture->description = description;
  picture->pixels = pixels;
  return true;
}

void ReleasePicture(DecodedPicture* picture) {
  free(picture->pixels);
  picture->pixels = nullptr;
}

PalettePicture PalettePictureOf(const DecodedPicture& picture) {
  const PictureDescription& d = picture.description;
  return PalettePicture{d.width,      d.height,       d.usedEntries,
                        d.palette,    picture.pixels, static_cast<uint64_t>(d.width),
                        kRowsBottomUp};
}
