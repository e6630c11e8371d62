/*
 * Turns recognised picture bytes into palette indexes held in memory and lends them to the PNG
 * writer. The description must come from the same bytes that DecodePicture is given, since it sets
 * the buffer's size and guides the conversion. PalettePictureOf is for use after DecodePicture has
 * returned true.
 */
#include "cli/decode_picture.h"

#include "cli/messages.h"

PictureDescription DescribeInput(const uint8_t* bytes, uint64_t size, const PictureSettings& settings) {
  return DescribePicture(bytes, size, size, kSizeOfWholeInput, settings);
}

bool IsConvertible(const PictureDescription& description) { return description.result == kPictureOk; }

bool DecodePicture(const PictureDescription& description, const uint8_t* bytes, uint64_t size,
                   bool invertLevels, PictureRowDone rowDone, DecodedPicture* picture, std::string* reason) {
  picture->pixels.reset();
  picture->pixelBytes = 0;
  if (!IsConvertible(description)) {
    *reason = PictureFailure(description.result);
    return false;
  }
  const uint64_t stride = static_cast<uint64_t>(description.width);
  const uint64_t pixelBytes = PictureRowsSize(description, stride);
  // Where size_t has 32 bits, the cast below would cut a larger size short and leave the buffer
  // too small for the rows.
  if (pixelBytes > SIZE_MAX) {
    *reason = kOutOfMemory;
    return false;
  }
  picture->pixels.reset(new uint8_t[static_cast<size_t>(pixelBytes)]);
  const PictureRows rows = {picture->pixels.get(), stride, kRowsBottomUp};
  const int result = ConvertPicturePixels(description, bytes, size, invertLevels, rows, rowDone, nullptr);
  if (result != kPictureOk) {
    // pixelBytes is still 0 here, so a failed picture has neither rows nor a size.
    picture->pixels.reset();
    *reason = PictureFailure(result);
    return false;
  }
  picture->description = description;
  picture->pixelBytes = pixelBytes;
  return true;
}

PalettePicture PalettePictureOf(const DecodedPicture& picture) {
  const PictureDescription& d = picture.description;
  // The pixels are borrowed, so `picture` must outlive the result.
  return PalettePicture{
      d.width,      d.height, d.usedEntries, d.palette, picture.pixels.get(), static_cast<uint64_t>(d.width),
      kRowsBottomUp};
}
