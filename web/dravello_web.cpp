/*
 * Turns the picture decoder and the pack reader into calls of plain integers and pointers for the
 * page. A picture passes through DravelloDescribe first, which leaves its PictureDescription in a
 * block the page holds; converting and encoding copy that block back and return its result at once
 * when it is not kPictureOk. A pack's table is read once into a heap block by DravelloPackOpen.
 * The table does not hold the pack's bytes, so the calls that size or fetch an entry take them
 * again, and DravelloPackClose must come after the last of these calls.
 */
#include "web/dravello_web.h"

#include <string.h>

#include "file_types/file_types.h"
#include "formats/picture_colours.h"
#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"
#include "platform/platform.h"
#include "web/picture_png.h"

namespace {

PictureSettings SettingsFrom(int32_t flags) {
  PictureSettings settings;
  // The colour given here does not reach the converted pixels: for a picture with transparency,
  // Described overwrites the transparent entry with the colour of each call.
  settings.transparentColor = 0;
  settings.iconSupport = (flags & kWebIcons) != 0;
  settings.spriteSupport = (flags & kWebSprites) != 0;
  return settings;
}

// How far the input ends before the pixel data does. With data at offset 16, 1000 bytes long, and
// an input of 900 bytes, 116 are missing. The comparison comes first because the unsigned
// subtraction would wrap for an input longer than needed.
uint64_t MissingBytes(const PictureDescription& picture, uint32_t size) {
  const uint64_t wanted = picture.dataOffset + picture.dataSize;
  return wanted > size ? wanted - size : 0;
}

// The picture the page described, its transparent pixels in the colour the
// settings have now: a description is made once, and the colour may change.
PictureDescription Described(const void* description, uint32_t transparentRgb) {
  PictureDescription picture;
  // Working on a copy leaves the page's block as it was, so one description serves any number of
  // calls with different colours.
  memcpy(&picture, description, sizeof picture);
  if (PictureHasTransparency(picture)) {
    PictureColour& transparent = picture.palette[kTransparentIndex];
    // The casts keep the low 8 bits of each shift: 0xFF8000 gives red 255, green 128 and blue 0.
    transparent.red = static_cast<uint8_t>(transparentRgb >> 16);
    transparent.green = static_cast<uint8_t>(transparentRgb >> 8);
    transparent.blue = static_cast<uint8_t>(transparentRgb);
  }
  return picture;
}

}  // namespace

extern "C" {

uint32_t DravelloDescriptionSize(void) { return sizeof(PictureDescription); }

int32_t DravelloDescribe(const uint8_t* bytes, uint32_t size, int32_t flags, void* description,
                         int32_t* fields) {
  // The page always knows the whole input, as the converter does.
  PictureDescription picture = DescribePicture(bytes, size, size, kSizeOfWholeInput, SettingsFrom(flags));
  // The page opens files it did not choose: a picture whose input holds
  // less than half of the pixel data its header declares is damaged, and
  // takes no room for its pixels (file_types.h). The description keeps the
  // result, so that nothing converts it.
  if (picture.result == kPictureOk && !PictureDataPresent(picture, size)) picture.result = kWebDataCutShort;
  memcpy(description, &picture, sizeof picture);
  const uint64_t missing = MissingBytes(picture, size);
  fields[kWebFieldResult] = picture.result;
  fields[kWebFieldKind] = picture.kind;
  fields[kWebFieldDepth] = picture.depth;
  fields[kWebFieldMasked] = picture.masked ? 1 : 0;
  fields[kWebFieldWidth] = picture.width;
  fields[kWebFieldHeight] = picture.height;
  fields[kWebFieldUsedEntries] = picture.usedEntries;
  // Capped before the cast, since 3000000000 would come out negative as an int32_t; it is reported
  // as 2147483647.
  fields[kWebFieldMissingBytes] = static_cast<int32_t>(missing < 0x7FFFFFFFu ? missing : 0x7FFFFFFFu);
  return picture.result;
}

int32_t DravelloConvertRgba(const void* description, const uint8_t* bytes, uint32_t size, int32_t flags,
                            uint32_t transparentRgb, uint8_t* rgba) {
  const PictureDescription picture = Described(description, transparentRgb);
  if (picture.result != kPictureOk) return picture.result;
  // Rows follow each other without padding, as a canvas expects: a picture 320 pixels wide has
  // rows 1280 bytes apart. The product is taken in 64 bits.
  const PixelRows rows = {rgba, 4 * static_cast<uint64_t>(picture.width), kRowsTopDown, kPixelsRgba};
  return ConvertPictureColours(picture, bytes, size, (flags & kWebInvert) != 0,
                               PictureColoursOf(picture, (flags & kWebTransparentAlpha) != 0), rows, nullptr,
                               nullptr);
}

int32_t DravelloEncodePng(const void* description, const uint8_t* bytes, uint32_t size, int32_t flags,
                          uint32_t transparentRgb, uint8_t** png, uint32_t* pngSize) {
  *png = nullptr;
  *pngSize = 0;
  const PictureDescription picture = Described(description, transparentRgb);
  if (picture.result != kPictureOk) return picture.result;
  // The encoder only says whether it succeeded, so each of its failures reaches the page as the
  // one code kWebPngFailed.
  return EncodePicturePng(picture, bytes, size, (flags & kWebInvert) != 0,
                          (flags & kWebTransparentAlpha) != 0, png, pngSize)
             ? kPictureOk
             : kWebPngFailed;
}

uint8_t* DravelloAlloc(uint32_t size) { return PlatformAllocBuffer(size); }

void DravelloFree(void* buffer) { PlatformFreeBuffer(static_cast<uint8_t*>(buffer)); }

// What DravelloPackOpen hands the page: the table and its records, in one
// buffer.
struct OpenedPack {
  // Its entries pointer leads to the array below, inside the same block, so the block must not be
  // moved or copied as bytes, and one free releases both.
  PackTable table;
  PackEntry entries[1];  // `table.count` of them
};

int32_t DravelloPackOpen(const uint8_t* bytes, uint32_t size, void** table) {
  *table = nullptr;
  const PackSource source = MemoryPackSource(bytes, size);
  PackTable head;
  // The head is read on its own first because the size of the block depends on the number of
  // entries it declares.
  int result = ReadPackHead(source, &head);
  if (result != kPackOk) return result;
  // sizeof(OpenedPack) already counts one entry, so even a pack without entries gets a whole
  // OpenedPack.
  OpenedPack* opened =
      reinterpret_cast<OpenedPack*>(PlatformAllocBuffer(sizeof(OpenedPack) + PackEntriesSize(head)));
  if (opened == nullptr) return kPackOutOfMemory;
  opened->table = head;
  // Must be set before ReadPackEntries, which is handed only the table and finds the room for the
  // records through this pointer.
  opened->table.entries = opened->entries;
  result = ReadPackEntries(source, opened->table);
  if (result != kPackOk) {
    PlatformFreeBuffer(reinterpret_cast<uint8_t*>(opened));
    return result;
  }
  *table = opened;
  return kPackOk;
}

uint32_t DravelloPackCount(const void* table) { return static_cast<const OpenedPack*>(table)->table.count; }

void DravelloPackEntryName(const void* table, uint32_t index, char* name) {
  // SafeEntryName is not told how large the buffer is, so this check is what keeps it within the
  // page's 48 bytes.
  static_assert(kSafeNameBytes <= kWebNameBytes, "the page's name buffer holds every safe name");
  const PackTable& opened = static_cast<const OpenedPack*>(table)->table;
  // An index past the table leaves the name as this empty string.
  name[0] = '\0';
  if (index < opened.count) SafeEntryName(opened.entries[index].name, name);
}

int32_t DravelloPackEntryRoom(const uint8_t* bytes, uint32_t size, const void* table, uint32_t index,
                              uint32_t* room) {
  *room = 0;
  const PackTable& opened = static_cast<const OpenedPack*>(table)->table;
  if (index >= opened.count) return kWebNoSuchEntry;
  const PackSource source = MemoryPackSource(bytes, size);
  const PackEntry& entry = opened.entries[index];
  // A stored entry needs no buffer, so the room stays at the 0 set above.
  if (StoredPackBytes(source, entry) != nullptr) return kPackOk;
  PackEntrySize entrySize;
  const int result = MeasurePackEntry(source, entry, &entrySize);
  if (result != kPackOk) return result;
  *room = static_cast<uint32_t>(entrySize.original < 0xFFFFFFFFu ? entrySize.original : 0xFFFFFFFFu);
  return kPackOk;
}

int32_t DravelloPackEntry(const uint8_t* bytes, uint32_t size, const void* table, uint32_t index,
                          const uint8_t** data, uint32_t* dataSize, int32_t* owned) {
  *data = nullptr;
  *dataSize = 0;
  *owned = 0;
  const PackTable& opened = static_cast<const OpenedPack*>(table)->table;
  // Checked before the entry is looked up, since the index comes from the page and the array has
  // only count records.
  if (index >= opened.count) return kWebNoSuchEntry;
  const PackSource source = MemoryPackSource(bytes, size);
  const PackEntry& entry = opened.entries[index];
  const uint8_t* inPlace = StoredPackBytes(source, entry);
  // The page gets a pointer into its own pack bytes; owned stays 0, so it must not free it.
  if (inPlace != nullptr) {
    *data = inPlace;
    *dataSize = static_cast<uint32_t>(entry.storedSize);
    return kPackOk;
  }
  PackEntrySize entrySize;
  int result = MeasurePackEntry(source, entry, &entrySize);
  if (result != kPackOk) return result;
  // An entry too large for 32-bit memory cannot be had here; the native
  // build of the benchmark holds to the same limit.
  if (entrySize.original > 0xFFFFFFFFu) return kPackOutOfMemory;
  uint8_t* out = nullptr;
  // An empty entry gets no buffer, but is still decoded below, so that a fault the decoder finds
  // in it is reported.
  if (entrySize.original != 0) {
    out = PlatformAllocBuffer(entrySize.original);
    if (out == nullptr) return kPackOutOfMemory;
  }
  result = DecodePackEntry(source, entry, PackBlock{out, entrySize.original}, PackBlock{nullptr, 0}, nullptr,
                           nullptr);
  // On failure the buffer is released here and the outputs keep their null and zeros, so the page
  // has nothing to free.
  if (result != kPackOk) {
    PlatformFreeBuffer(out);
    return result;
  }
  *data = out;
  *dataSize = static_cast<uint32_t>(entrySize.original);
  *owned = out != nullptr ? 1 : 0;
  return kPackOk;
}

void DravelloPackClose(void* table) { PlatformFreeBuffer(static_cast<uint8_t*>(table)); }

}  // extern "C"
