// Encode's way for the page: PNG or BMP artwork read and made into the
// picture its choices ask for, by the same code as dravello encode.
#include <string.h>

#include <vector>

#include "artwork/artwork_encoder.h"
#include "artwork/artwork_reader.h"
#include "platform/platform.h"
#include "web/dravello_web.h"

namespace {

// With a fifth colour the loop below would write over kWebArtworkMergedGreys, the field right
// after the fourth pair.
static_assert(kFewColours == 4, "the page's fields hold four colours");

// Counts are 64-bit and the page's fields signed 32-bit: 3000000000 becomes 2147483647 rather than
// a negative number.
int32_t Capped(uint64_t count) { return static_cast<int32_t>(count < 0x7FFFFFFFu ? count : 0x7FFFFFFFu); }

}  // namespace

extern "C" {

int32_t DravelloEncodeArtwork(const uint8_t* bytes, uint32_t size, int32_t kind, int32_t depth, int32_t mask,
                              int32_t flags, uint32_t largestPixels, int32_t* fields, char* pngMessage,
                              uint8_t** file, uint32_t* fileSize) {
  *file = nullptr;
  *fileSize = 0;
  // Cleared first, so that after an early return the fields of the steps not reached read as 0.
  memset(fields, 0, kWebArtworkFieldCount * sizeof *fields);
  pngMessage[0] = '\0';
  // Filled by position, so the order must follow the members of EncodeChoices.
  const EncodeChoices choices = {static_cast<ImageKind>(kind),  depth,
                                 static_cast<MaskChoice>(mask), (flags & kWebPad) != 0,
                                 (flags & kWebStrict) != 0,     (flags & kWebInvert) != 0};
  ArtworkLevels levels;
  ArtworkFailure failure;
  if (!ReadArtworkLevels(bytes, size, LevelRulesOf(choices), largestPixels, &levels, &failure)) {
    fields[kWebArtworkRead] = failure.result;
    fields[kWebArtworkBmpResult] = failure.bmpResult;
    fields[kWebArtworkWidth] = Capped(static_cast<uint64_t>(failure.width));
    fields[kWebArtworkHeight] = Capped(static_cast<uint64_t>(failure.height));
    // Copies the whole array whatever the message's length, so the page's buffer must be at least
    // that large.
    memcpy(pngMessage, failure.pngMessage, sizeof failure.pngMessage);
    return failure.result;
  }
  // Filled before encoding, so that the page has these counts even when the artwork is then
  // refused.
  fields[kWebArtworkGreys] = Capped(levels.offLevelGreys);
  fields[kWebArtworkGreysX] = levels.firstOffLevel.x;
  fields[kWebArtworkGreysY] = levels.firstOffLevel.y;
  fields[kWebArtworkNotGrey] = Capped(levels.notGreyPixels);
  fields[kWebArtworkNotGreyColours] = levels.notGreyColourCount;
  // A count of 5 means more than four colours, and the loop still stops after four. Colour and
  // pixel fields alternate: i = 1 fills kWebArtworkColour2 and kWebArtworkColour2Pixels.
  for (int i = 0; i < kFewColours && i < levels.notGreyColourCount; ++i) {
    fields[kWebArtworkColour1 + 2 * i] = static_cast<int32_t>(levels.notGreyColours[i]);
    fields[kWebArtworkColour1Pixels + 2 * i] = Capped(levels.notGreyColourPixels[i]);
  }
  fields[kWebArtworkMergedGreys] = Capped(levels.mergedGreys);
  std::vector<uint8_t> encoded;
  ArtworkEncoding encoding;
  const bool made = EncodeArtworkLevels(&levels, choices, &encoded, &encoding);
  fields[kWebArtworkRefusal] = encoding.result;
  fields[kWebArtworkEncodeResult] = encoding.encodeResult;
  fields[kWebArtworkKind] = encoding.shape.kind;
  fields[kWebArtworkWidth] = encoding.shape.width;
  fields[kWebArtworkHeight] = encoding.shape.height;
  fields[kWebArtworkX] = encoding.where.x;
  fields[kWebArtworkY] = encoding.where.y;
  if (!made) return kWebArtworkRefused;
  *file = PlatformAllocBuffer(encoded.size());
  // The fields are already filled here, and the file stays null with size 0.
  if (*file == nullptr) return kArtworkOutOfMemory;
  // The vector's bytes go when this call returns, and DravelloFree takes only platform buffers,
  // hence the copy.
  memcpy(*file, encoded.data(), encoded.size());
  *fileSize = static_cast<uint32_t>(encoded.size());
  return 0;
}

}  // extern "C"
