#include "web/dravello_web.h"

#include <string.h>

#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"
#include "platform/platform.h"
#include "web/picture_png.h"

namespace {

PictureSettings SettingsFrom(int32_t flags, uint32_t transparentRgb) {
  PictureSettings settings;
  settings.transparentColor = transparentRgb & 0xFFFFFFu;
  settings.iconSupport = (flags & kWebIcons) != 0;
  settings.spriteSupport = (flags & kWebSprites) != 0;
  return settings;
}

// The page always knows the whole input, as the converter does.
PictureDescription Describe(const uint8_t* bytes, uint32_t size, int32_t flags, uint32_t transparentRgb) {
  return DescribePicture(bytes, size, size, kSizeOfWholeInput, SettingsFrom(flags, transparentRgb));
}

uint64_t MissingBytes(const PictureDescription& picture, uint32_t size) {
  const uint64_t wanted = picture.dataOffset + picture.dataSize;
  return wanted > size ? wanted - size : 0;
}

// Widens each row of indices, written at the start of its 4 x width bytes,
// into RGBA in place: from the right, so that no index is overwritten before
// it is read.
void IndicesToRgba(const PictureDescription& picture, bool transparentAlpha, uint8_t* rgba) {
  uint8_t colours[kPaletteEntries][4];
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    colours[entry][0] = picture.palette[entry].red;
    colours[entry][1] = picture.palette[entry].green;
    colours[entry][2] = picture.palette[entry].blue;
    colours[entry][3] = 255;
  }
  if (transparentAlpha && PictureHasTransparency(picture)) colours[kTransparentIndex][3] = 0;
  const uint64_t stride = 4 * static_cast<uint64_t>(picture.width);
  for (uint64_t y = 0; y < static_cast<uint64_t>(picture.height); ++y) {
    uint8_t* row = rgba + y * stride;
    for (uint64_t x = static_cast<uint64_t>(picture.width); x-- > 0;) memcpy(row + 4 * x, colours[row[x]], 4);
  }
}

}  // namespace

extern "C" {

int32_t DravelloDescribe(const uint8_t* bytes, uint32_t size, int32_t flags, uint32_t transparentRgb,
                         int32_t* fields) {
  const PictureDescription picture = Describe(bytes, size, flags, transparentRgb);
  const uint64_t missing = MissingBytes(picture, size);
  fields[kWebFieldResult] = picture.result;
  fields[kWebFieldKind] = picture.kind;
  fields[kWebFieldDepth] = picture.depth;
  fields[kWebFieldMasked] = picture.masked ? 1 : 0;
  fields[kWebFieldWidth] = picture.width;
  fields[kWebFieldHeight] = picture.height;
  fields[kWebFieldUsedEntries] = picture.usedEntries;
  fields[kWebFieldMissingBytes] = static_cast<int32_t>(missing < 0x7FFFFFFFu ? missing : 0x7FFFFFFFu);
  return picture.result;
}

int32_t DravelloConvertRgba(const uint8_t* bytes, uint32_t size, int32_t flags, uint32_t transparentRgb,
                            uint8_t* rgba) {
  const PictureDescription picture = Describe(bytes, size, flags, transparentRgb);
  if (picture.result != kPictureOk) return picture.result;
  const PictureRows rows = {rgba, 4 * static_cast<uint64_t>(picture.width), kRowsTopDown};
  const int result =
      ConvertPicturePixels(picture, bytes, size, (flags & kWebInvert) != 0, rows, nullptr, nullptr);
  if (result != kPictureOk) return result;
  IndicesToRgba(picture, (flags & kWebTransparentAlpha) != 0, rgba);
  return kPictureOk;
}

int32_t DravelloEncodePng(const uint8_t* bytes, uint32_t size, int32_t flags, uint32_t transparentRgb,
                          uint8_t** png, uint32_t* pngSize) {
  *png = nullptr;
  *pngSize = 0;
  const PictureDescription picture = Describe(bytes, size, flags, transparentRgb);
  if (picture.result != kPictureOk) return picture.result;
  return EncodePicturePng(picture, bytes, size, (flags & kWebInvert) != 0,
                          (flags & kWebTransparentAlpha) != 0, png, pngSize)
             ? kPictureOk
             : kWebPngFailed;
}

uint8_t* DravelloAlloc(uint32_t size) { return PlatformAllocBuffer(size); }

void DravelloFree(void* buffer) { PlatformFreeBuffer(static_cast<uint8_t*>(buffer)); }

int32_t DravelloPackOpen(const uint8_t* bytes, uint32_t size, void** table) {
  *table = nullptr;
  PackTable* opened = reinterpret_cast<PackTable*>(PlatformAllocBuffer(sizeof(PackTable)));
  if (opened == nullptr) return kPackOutOfMemory;
  const int result = ReadPackTable(MemoryPackSource(bytes, size), opened);
  if (result != kPackOk) {
    PlatformFreeBuffer(reinterpret_cast<uint8_t*>(opened));
    return result;
  }
  *table = opened;
  return kPackOk;
}

uint32_t DravelloPackCount(const void* table) { return static_cast<const PackTable*>(table)->count; }

void DravelloPackEntryName(const void* table, uint32_t index, char* name) {
  static_assert(kSafeNameBytes <= kWebNameBytes, "the page's name buffer holds every safe name");
  const PackTable* opened = static_cast<const PackTable*>(table);
  name[0] = '\0';
  if (index < opened->count) SafeEntryName(opened->entries[index].name, name);
}

int32_t DravelloPackExtract(const uint8_t* bytes, uint32_t size, const void* table, uint32_t index,
                            uint8_t** data, uint32_t* dataSize) {
  *data = nullptr;
  *dataSize = 0;
  const PackTable* opened = static_cast<const PackTable*>(table);
  if (index >= opened->count) return kPackNotFound;
  uint64_t extracted = 0;
  const int result = ExtractPackEntry(MemoryPackSource(bytes, size), opened->entries[index], data, &extracted,
                                      nullptr, nullptr);
  if (result != kPackOk) return result;
  if (extracted > 0xFFFFFFFFu) {  // cannot happen in 32-bit memory; kept for the native build
    PlatformFreeBuffer(*data);
    *data = nullptr;
    return kPackOutOfMemory;
  }
  *dataSize = static_cast<uint32_t>(extracted);
  return kPackOk;
}

void DravelloPackClose(void* table) {
  PackTable* opened = static_cast<PackTable*>(table);
  if (opened == nullptr) return;
  FreePackTable(opened);
  PlatformFreeBuffer(reinterpret_cast<uint8_t*>(opened));
}

}  // extern "C"
