// GetPicture: recognises the input afresh and hands the host an 8-bit,
// bottom-up DIB in two movable blocks.
#include "formats/get_picture.h"

#include <string.h>

#include "formats/bitmap_header.h"
#include "formats/convert_picture.h"
#include "formats/module_records.h"
#include "formats/probe_image.h"
#include "host/plugin_api.h"
#include "platform/platform.h"
#include "settings/plugin_settings.h"

namespace {

// BITMAPINFOHEADER, then the palette.
void FillBitmapInfo(uint8_t* info, const PictureDescription& picture, const RgbQuad* palette) {
  WriteBitmapHeader(info, static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height));
  memcpy(info + kBitmapInfoHeaderSize, palette, sizeof(RgbQuad) * kPaletteEntries);
}

// What a GetPicture call takes from the shared state for its conversion.
struct RecognisedPicture {
  int recognised;
  PictureDescription picture;
  bool invert;
  RgbQuad palette[kPaletteEntries];
};

// Recognises the input and copies what the conversion needs, under the
// shared-state lock: once it is released, another call may recognise another
// picture. DisplayPalette's grey entries are completed on the way (red and
// green as blue), as every delivered palette has them.
void Recognise(PlatformPath fileName, const uint8_t* memory, uint64_t memorySize, bool fromMemory,
               RecognisedPicture* picture) {
  PlatformLockSharedState();
  picture->recognised =
      fromMemory ? ProbeImage(NoPath(), memory, memorySize) : ProbeImage(fileName, nullptr, 0);
  if (picture->recognised != kNotRecognised) {
    picture->picture = CurrentImage.picture;
    picture->invert = PluginSettings.invertLevels;
    for (int entry = 1; entry <= 3; ++entry) {
      DisplayPalette[entry].green = DisplayPalette[entry].blue;
      DisplayPalette[entry].red = DisplayPalette[entry].blue;
    }
    memcpy(picture->palette, DisplayPalette, sizeof DisplayPalette);
  }
  PlatformUnlockSharedState();
}

void ReleaseBlocks(BlockHandle* bitmapInfoHandle, BlockHandle* bitsHandle) {
  PlatformUnlockBlock(*bitmapInfoHandle);
  PlatformUnlockBlock(*bitsHandle);
  PlatformFreeBlock(*bitmapInfoHandle);
  PlatformFreeBlock(*bitsHandle);
  *bitmapInfoHandle = nullptr;
  *bitsHandle = nullptr;
}

// Reads the picture's data from the file into a zero-filled buffer no larger
// than what the header declares and the file holds. kResultSuccess with the
// buffer in *buffer, or the result code of the failure.
int ReadPictureData(PlatformPath fileName, uint64_t dataOffset, uint64_t declared, uint8_t** buffer,
                    uint64_t* got) {
  PlatformFile file = PlatformOpenRead(fileName);
  if (file == kNoFile) return kResultCannotOpen;
  const uint64_t fileSize = PlatformFileSize(file);
  const uint64_t present = fileSize > dataOffset ? fileSize - dataOffset : 0;
  const uint64_t wanted = present < declared ? present : declared;
  *buffer = PlatformAllocBuffer(wanted);
  if (*buffer == nullptr) {
    PlatformClose(file);
    return kResultOutOfMemory;
  }
  *got = 0;
  if (wanted > 0 && PlatformSeek(file, dataOffset)) *got = PlatformRead(file, *buffer, wanted);
  PlatformClose(file);
  return kResultSuccess;
}

}  // namespace

int GetPictureFrom(PlatformPath fileName, const uint8_t* memory, intptr_t len, uint32_t flag,
                   BlockHandle* bitmapInfoHandle, BlockHandle* bitsHandle, ProgressProc progress,
                   intptr_t userData) {
  const bool fromMemory = (flag & 7u) != 0;
  const uint64_t memorySize = len > 0 ? static_cast<uint64_t>(len) : 0;
  if (fromMemory && memory == nullptr) return kResultNotRecognised;
  RecognisedPicture picture;
  Recognise(fileName, memory, memorySize, fromMemory, &picture);
  if (picture.recognised == kNotRecognised) return kResultNotRecognised;

  const PictureDescription& described = picture.picture;
  // An empty file passes as a sprite of width 0; no host can show that.
  if (described.width <= 0 || described.height <= 0) return kResultNotRecognised;
  const uint64_t dataOffset = described.dataOffset;
  const uint64_t declared = described.dataSize;

  BlockHandle infoBlock = PlatformAllocBlock(kBitmapInfoBlockSize);
  if (infoBlock == nullptr) return kResultOutOfMemory;
  BlockHandle bitsBlock = PlatformAllocBlock(PixelBlockSize(described));
  if (bitsBlock == nullptr) {
    PlatformFreeBlock(infoBlock);
    return kResultOutOfMemory;
  }
  *bitmapInfoHandle = infoBlock;
  *bitsHandle = bitsBlock;
  uint8_t* info = static_cast<uint8_t*>(PlatformLockBlock(infoBlock));
  uint8_t* pixels = static_cast<uint8_t*>(PlatformLockBlock(bitsBlock));
  if (info == nullptr || pixels == nullptr) {
    ReleaseBlocks(bitmapInfoHandle, bitsHandle);
    return kResultOutOfMemory;
  }
  FillBitmapInfo(info, described, picture.palette);

  // The pixel data as far as they are there.
  const uint8_t* data = nullptr;
  uint64_t dataSize = 0;
  uint8_t* buffer = nullptr;
  if (fromMemory) {
    data = memory + dataOffset;
    dataSize = memorySize > dataOffset ? memorySize - dataOffset : 0;
  } else {
    int read = ReadPictureData(fileName, dataOffset, declared, &buffer, &dataSize);
    if (read != kResultSuccess) {
      ReleaseBlocks(bitmapInfoHandle, bitsHandle);
      return read;
    }
    data = buffer;
  }
  if (dataSize > declared) dataSize = declared;

  int result = ConvertPicture(described, data, dataSize, picture.invert, pixels, progress, userData);
  PlatformFreeBuffer(buffer);
  if (result != kResultSuccess) {
    ReleaseBlocks(bitmapInfoHandle, bitsHandle);
    return result;
  }
  PlatformUnlockBlock(infoBlock);
  PlatformUnlockBlock(bitsBlock);
  return kResultSuccess;
}

extern "C" int DRAVELLO_CALL GetPicture(const char* buf, intptr_t len, uint32_t flag,
                                        BlockHandle* bitmapInfoHandle, BlockHandle* bitsHandle,
                                        ProgressProc progress, intptr_t userData) {
  return GetPictureFrom(AnsiPath(buf), reinterpret_cast<const uint8_t*>(buf), len, flag, bitmapInfoHandle,
                        bitsHandle, progress, userData);
}
