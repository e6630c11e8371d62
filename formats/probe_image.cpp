#include "formats/probe_image.h"

#include <string.h>

#include "formats/image_kind.h"
#include "settings/plugin_settings.h"

CurrentImageRecord CurrentImage;
RgbQuad DisplayPalette[kPaletteEntries];

void SetTransparentPaletteEntry(PackedRgb color) {
  DisplayPalette[kTransparentIndex].blue = static_cast<uint8_t>(color);
  DisplayPalette[kTransparentIndex].green = static_cast<uint8_t>(color >> 8);
  DisplayPalette[kTransparentIndex].red = static_cast<uint8_t>(color >> 16);
}

namespace {

void SetGreyLevels() {
  DisplayPalette[1].blue = 85;
  DisplayPalette[2].blue = 170;
  DisplayPalette[3].blue = 255;
}

// Replaces the header with the bytes that really are there; the rest is zero.
void TakeHeader(const uint8_t* bytes, uint64_t count) {
  memset(CurrentImage.header.bytes, 0, sizeof CurrentImage.header.bytes);
  if (count > static_cast<uint64_t>(kPgdHeaderSize)) count = kPgdHeaderSize;
  if (count > 0) memcpy(CurrentImage.header.bytes, bytes, static_cast<size_t>(count));
}

bool PassesPgdTest(bool completeHeader, bool compareSize, uint64_t fileSize) {
  if (!completeHeader) return false;
  const uint8_t* h = CurrentImage.header.bytes;
  int depth = h[8];
  int16_t width = ReadLittle16(h + 10);
  int16_t height = ReadLittle16(h + 12);
  if (ReadLittle32(h) != kPgdMagic) return false;
  if (depth != 1 && depth != 2) return false;
  if (width <= 0 || height <= 0 || width % 8 != 0) return false;
  if (ReadLittle32(h + 16) == 0) return false;
  if (compareSize && ReadLittle32(h + 4) != fileSize) return false;
  CurrentImage.depth = depth;
  CurrentImage.maskFlag = depth == 1 ? 0 : h[9];
  CurrentImage.width = width;
  CurrentImage.height = height;
  return true;
}

void SetHeaderlessPicture(int width, bool sprite) {
  CurrentImage.depth = 2;
  CurrentImage.maskFlag = 0;
  CurrentImage.width = static_cast<int16_t>(width);
  CurrentImage.height = static_cast<int16_t>(sprite ? kSpriteHeight : 32);
  CurrentImage.iconFlag = !sprite;
  CurrentImage.spriteFlag = sprite;
  SetGreyLevels();
  if (sprite) SetTransparentPaletteEntry(PluginSettings.transparentColor);
}

bool SizeOfNamedFile(PlatformPath fileName, uint64_t* size) {
  PlatformFile file = PlatformOpenRead(fileName);
  if (file == kNoFile) return false;
  *size = PlatformFileSize(file);
  PlatformClose(file);
  return true;
}

}  // namespace

int ProbeImage(PlatformPath fileName, const uint8_t* head, uint64_t headSize) {
  CurrentImage.iconFlag = false;
  CurrentImage.spriteFlag = false;

  bool fromFile = head == nullptr;
  uint64_t size = 0;
  bool sizeKnown = false;
  bool completeHeader = false;
  if (fromFile) {
    PlatformFile file = PlatformOpenRead(fileName);
    if (file == kNoFile) return kNotRecognised;
    uint8_t first[kPgdHeaderSize];
    uint64_t got = PlatformRead(file, first, sizeof first);
    size = PlatformFileSize(file);
    sizeKnown = true;
    PlatformClose(file);
    TakeHeader(first, got);
    completeHeader = got == static_cast<uint64_t>(kPgdHeaderSize);
  } else {
    TakeHeader(head, headSize);
    completeHeader = headSize >= static_cast<uint64_t>(kPgdHeaderSize);
  }

  if (PassesPgdTest(completeHeader, fromFile, size)) {
    memset(DisplayPalette, 0, sizeof DisplayPalette);
    if (CurrentImage.depth == 1) {
      DisplayPalette[1].blue = 255;
    } else {
      SetGreyLevels();
      if (CurrentImage.maskFlag == 1) SetTransparentPaletteEntry(PluginSettings.transparentColor);
    }
    return kRecognisedPgd;
  }

  if (PluginSettings.iconSupport) {
    if (!sizeKnown) sizeKnown = SizeOfNamedFile(fileName, &size);
    if (sizeKnown && size == static_cast<uint64_t>(kIconFileSize)) {
      SetHeaderlessPicture(32, false);
      return kRecognisedHeaderless;
    }
  }

  if (PluginSettings.spriteSupport) {
    if (!sizeKnown) sizeKnown = SizeOfNamedFile(fileName, &size);
    if (!sizeKnown) return kNotRecognised;
    if (size % kSpriteBlockSize != 0) return kNotRecognised;
    // A width the 16-bit field cannot hold is no sprite.
    if (size / 3 > static_cast<uint64_t>(kLargestDimension)) return kNotRecognised;
    SetHeaderlessPicture(static_cast<int>(size / 3), true);
    return kRecognisedHeaderless;
  }

  return kNotRecognised;
}
