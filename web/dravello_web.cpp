#include "web/dravello_web.h"

#include <string.h>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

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

// Turns the indices into RGBA words, each colour one 32-bit word in memory
// order R, G, B, A.
void IndicesToRgba(const PictureDescription& picture, bool transparentAlpha, const uint8_t* indices,
                   uint8_t* rgba) {
  uint32_t colours[kPaletteEntries];
  for (int entry = 0; entry < kPaletteEntries; ++entry) {
    const uint8_t bytes[4] = {picture.palette[entry].red, picture.palette[entry].green,
                              picture.palette[entry].blue, 255};
    memcpy(&colours[entry], bytes, 4);
  }
  if (transparentAlpha && PictureHasTransparency(picture)) {
    const uint8_t clear[4] = {picture.palette[kTransparentIndex].red,
                              picture.palette[kTransparentIndex].green,
                              picture.palette[kTransparentIndex].blue, 0};
    memcpy(&colours[kTransparentIndex], clear, 4);
  }
  const uint64_t count = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
  uint64_t at = 0;
#ifdef __wasm_simd128__
  // Sixteen pixels a step: the five colours' 20 bytes are looked up by
  // byte shuffles, each output byte's index being 4 x the pixel's index plus
  // its channel. Bytes 0-15 come from one vector and 16-19 from another;
  // a shuffle gives 0 for an index out of its 16 lanes, so OR joins them.
  const v128_t low = wasm_v128_load(colours);
  const v128_t high = wasm_v128_load(colours + 4);
  const v128_t channels = wasm_i8x16_make(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
  const v128_t sixteen = wasm_i8x16_splat(16);
  const v128_t spread[4] = {wasm_i8x16_make(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3),
                            wasm_i8x16_make(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7),
                            wasm_i8x16_make(8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11),
                            wasm_i8x16_make(12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15)};
  for (; at + 16 <= count; at += 16) {
    const v128_t sixteenIndices = wasm_v128_load(indices + at);
    for (int quarter = 0; quarter < 4; ++quarter) {
      const v128_t four = wasm_i8x16_swizzle(sixteenIndices, spread[quarter]);
      const v128_t byteIndex = wasm_i8x16_add(wasm_i8x16_shl(four, 2), channels);
      const v128_t words = wasm_v128_or(wasm_i8x16_swizzle(low, byteIndex),
                                        wasm_i8x16_swizzle(high, wasm_i8x16_sub(byteIndex, sixteen)));
      wasm_v128_store(rgba + 4 * (at + 4 * quarter), words);
    }
  }
#endif
  for (; at + 4 <= count; at += 4) {
    const uint32_t quad[4] = {colours[indices[at]], colours[indices[at + 1]], colours[indices[at + 2]],
                              colours[indices[at + 3]]};
    memcpy(rgba + 4 * at, quad, sizeof quad);
  }
  for (; at < count; ++at) memcpy(rgba + 4 * at, &colours[indices[at]], 4);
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
  // The indices go into the last quarter of the RGBA buffer: the words,
  // written from its start, reach each index only after it has been read.
  const uint64_t count = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
  uint8_t* indices = rgba + 3 * count;
  const PictureRows rows = {indices, static_cast<uint64_t>(picture.width), kRowsTopDown};
  const int result =
      ConvertPicturePixels(picture, bytes, size, (flags & kWebInvert) != 0, rows, nullptr, nullptr);
  if (result != kPictureOk) return result;
  IndicesToRgba(picture, (flags & kWebTransparentAlpha) != 0, indices, rgba);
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
