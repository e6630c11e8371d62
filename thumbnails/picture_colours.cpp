#include "thumbnails/picture_colours.h"

#include <string.h>

namespace {

// The colour of each palette entry as the 4 bytes of a pixel.
void ColourTable(const PictureDescription& picture, PixelByteOrder order, uint32_t colours[kPaletteEntries]) {
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const RgbQuad& quad = picture.palette[entry];
    const uint8_t alpha = entry == kTransparentIndex && PictureHasTransparency(picture) ? 0 : 255;
    const uint8_t bytes[4] = {order == kPixelsRgba ? quad.red : quad.blue, quad.green,
                              order == kPixelsRgba ? quad.blue : quad.red, alpha};
    memcpy(&colours[entry], bytes, 4);
  }
}

}  // namespace

int ConvertPictureColours(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                          bool invertLevels, PixelByteOrder order, uint8_t* pixels, uint64_t stride) {
  const uint64_t width = picture.width > 0 ? static_cast<uint64_t>(picture.width) : 0;
  if (picture.result != kPictureOk) return picture.result;
  if (stride < 4 * width) return kPictureBadRows;
  // The indices go into the last quarter of each row's bytes: written from
  // its start, a row's colours reach each index only after it was read.
  const PictureRows rows = {pixels + 3 * width, stride, kRowsTopDown};
  const int result = ConvertPicturePixels(picture, input, inputSize, invertLevels, rows, nullptr, nullptr);
  if (result != kPictureOk) return result;
  uint32_t colours[kPaletteEntries];
  ColourTable(picture, order, colours);
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* row = pixels + static_cast<uint64_t>(y) * stride;
    const uint8_t* indices = row + 3 * width;
    for (uint64_t x = 0; x < width; ++x) memcpy(row + 4 * x, &colours[indices[x]], 4);
  }
  return kPictureOk;
}
