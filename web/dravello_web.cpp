#include "web/dravello_web.h"

#include <string.h>

#include "formats/picture_colours.h"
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
  const PixelRows rows = {rgba, 4 * static_cast<uint64_t>(picture.width), kRowsTopDown, kPixelsRgba};
  return ConvertPictureColours(picture, bytes, size, (flags & kWebInvert) != 0,
                               PictureColoursOf(picture, (flags & kWebTransparentAlpha) != 0), rows, nullptr,
                               nullptr);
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
