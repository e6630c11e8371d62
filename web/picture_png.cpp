/*
 * Converts a recognised picture into one index byte per pixel in a temporary platform buffer,
 * encodes those with the palette as a PNG held in a vector, and copies that file into a second
 * platform buffer, which passes to the caller. On failure *png stays null and *pngSize 0.
 */
#include "web/picture_png.h"

#include <string.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "png/png_file.h"

bool EncodePicturePng(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                      bool invertLevels, bool transparentEntry, uint8_t** png, uint32_t* pngSize) {
  *png = nullptr;
  *pngSize = 0;
  const uint64_t stride = static_cast<uint64_t>(picture.width);
  uint8_t* indices = PlatformAllocBuffer(PictureRowsSize(picture, stride));
  if (indices == nullptr) return false;
  const PictureRows rows = {indices, stride, kRowsTopDown};
  std::vector<uint8_t> file;
  std::string reason;
  bool written =
      ConvertPicturePixels(picture, input, inputSize, invertLevels, rows, nullptr, nullptr) == kPictureOk;
  if (written) {
    const PalettePicture palettePicture = {
        picture.width, picture.height, picture.usedEntries, picture.palette, indices, stride, kRowsTopDown};
    // The size goes out as 32 bits, so a longer file counts as a failure.
    written = EncodePng(palettePicture, transparentEntry, &file, &reason) && file.size() <= 0xFFFFFFFFu;
  }
  PlatformFreeBuffer(indices);
  if (!written) return false;
  *png = PlatformAllocBuffer(file.size());
  if (*png == nullptr) return false;
  memcpy(*png, file.data(), file.size());
  *pngSize = static_cast<uint32_t>(file.size());
  return true;
}
