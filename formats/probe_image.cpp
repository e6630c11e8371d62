#include "formats/probe_image.h"

#include <string.h>

#include "formats/module_records.h"
#include "formats/picture_decoder.h"
#include "settings/plugin_settings.h"

CurrentImageRecord CurrentImage;
RgbQuad DisplayPalette[kPaletteEntries];

void SetTransparentPaletteEntry(PackedRgb color) {
  DisplayPalette[kTransparentIndex].blue = static_cast<uint8_t>(color);
  DisplayPalette[kTransparentIndex].green = static_cast<uint8_t>(color >> 8);
  DisplayPalette[kTransparentIndex].red = static_cast<uint8_t>(color >> 16);
}

namespace {

// Replaces the header with the bytes that really are there; the rest is zero.
void TakeHeader(const uint8_t* bytes, uint64_t count) {
  memset(CurrentImage.header.bytes, 0, sizeof CurrentImage.header.bytes);
  if (count > static_cast<uint64_t>(kPgdHeaderSize)) count = kPgdHeaderSize;
  if (count > 0) memcpy(CurrentImage.header.bytes, bytes, static_cast<size_t>(count));
}

bool SizeOfNamedFile(PlatformPath fileName, uint64_t* size) {
  PlatformFile file = PlatformOpenRead(fileName);
  if (file == kNoFile) return false;
  *size = PlatformFileSize(file);
  PlatformClose(file);
  return true;
}

// The records take what the layer recognised, its description as it is. A
// 2-bit PGD keeps its mask flag byte from the header; every other picture
// has 0. The palette is prepared from the description's colours as the
// plug-in always has: cleared for a PGD picture only, and only the blue
// bytes of the grey entries written (GetPicture completes them), so that an
// icon's entry 4 keeps whatever was there before.
int TakeRecognised(const PictureDescription& picture) {
  if (picture.result != kPictureOk && picture.result != kPictureEmpty) return kNotRecognised;
  CurrentImage.picture = picture;
  CurrentImage.depth = picture.depth;
  CurrentImage.maskFlag = picture.kind == Pgd && picture.depth == 2 ? CurrentImage.header.bytes[9] : 0;
  CurrentImage.width = static_cast<int16_t>(picture.width);
  CurrentImage.height = static_cast<int16_t>(picture.height);
  CurrentImage.iconFlag = picture.kind == Icon;
  CurrentImage.spriteFlag = picture.kind == Sprite;
  if (picture.kind == Pgd) memset(DisplayPalette, 0, sizeof DisplayPalette);
  for (int entry = 1; entry <= 3; ++entry) DisplayPalette[entry].blue = picture.palette[entry].blue;
  if (picture.kind != Icon) {
    DisplayPalette[kTransparentIndex].blue = picture.palette[kTransparentIndex].blue;
    DisplayPalette[kTransparentIndex].green = picture.palette[kTransparentIndex].green;
    DisplayPalette[kTransparentIndex].red = picture.palette[kTransparentIndex].red;
  }
  return picture.kind == Pgd ? kRecognisedPgd : kRecognisedHeaderless;
}

}  // namespace

PictureSettings RecognitionSettingsInForce() { return RecognitionSettingsOf(PluginSettings); }

int ProbeImage(PlatformPath fileName, const uint8_t* head, uint64_t headSize) {
  CurrentImage.iconFlag = false;
  CurrentImage.spriteFlag = false;
  const PictureSettings settings = RecognitionSettingsInForce();

  if (head == nullptr) {
    PlatformFile file = PlatformOpenRead(fileName);
    if (file == kNoFile) return kNotRecognised;
    uint8_t first[kPgdHeaderSize];
    const uint64_t got = PlatformRead(file, first, sizeof first);
    const uint64_t size = PlatformFileSize(file);
    PlatformClose(file);
    TakeHeader(first, got);
    return TakeRecognised(DescribePicture(first, got, size, kSizeOfWholeInput, settings));
  }

  // A host's bytes in memory: the size, where the icon and sprite tests need
  // it, is the named file's.
  TakeHeader(head, headSize);
  const PictureDescription picture = DescribePicture(head, headSize, 0, kSizeNotKnown, settings);
  if (picture.result == kPictureOk) return TakeRecognised(picture);
  uint64_t size = 0;
  if (!(settings.iconSupport || settings.spriteSupport) || !SizeOfNamedFile(fileName, &size))
    return kNotRecognised;
  return TakeRecognised(DescribePicture(head, headSize, size, kSizeForHeaderless, settings));
}
