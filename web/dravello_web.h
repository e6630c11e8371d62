// The C interface the web page calls in the WebAssembly module: a picture's
// description and its pixels as RGBA for a canvas, its PNG file, and the
// pictures inside a pack. Every call takes the input's bytes as the page holds
// them in the module's memory and keeps nothing between calls, except for the
// pack tables the page opens and closes itself. Sizes are 32-bit here, which
// is what the module's memory can hold; the core counts in 64 bits.
//
// The same code builds natively for the benchmark that compares both.
#pragma once

#include <stdint.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define DRAVELLO_WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define DRAVELLO_WEB_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The page's settings, as bits of `flags`.
enum {
  kWebIcons = 1,             // 256-byte inputs are PID icons
  kWebSprites = 2,           // inputs of a multiple of 24 bytes are PSP sprites
  kWebInvert = 4,            // levels inverted, 0 shows white (the plug-in's default)
  kWebTransparentAlpha = 8,  // transparent pixels shown transparent (RGBA alpha 0, PNG tRNS)
};

// What the page learns of one picture, as 32-bit fields in this order.
enum {
  kWebFieldResult,  // the core's kPicture... code
  kWebFieldKind,    // 0 PGD, 1 icon, 2 sprite
  kWebFieldDepth,   // 1 or 2
  kWebFieldMasked,  // 1 when a mask plane follows the pixel data
  kWebFieldWidth,
  kWebFieldHeight,
  kWebFieldUsedEntries,   // palette entries the pixels can take: 2, 4 or 5
  kWebFieldMissingBytes,  // pixel data the input lacks (a damaged file), capped at 2^31 - 1
  kWebFieldCount
};

// Describes the `size` bytes at `bytes` with the settings; fills `fields`
// (kWebFieldCount entries) and returns its result field.
DRAVELLO_WEB_EXPORT int32_t DravelloDescribe(const uint8_t* bytes, uint32_t size, int32_t flags,
                                             uint32_t transparentRgb, int32_t* fields);

// Writes width x height RGBA pixels, rows from the top, into `rgba`
// (4 x width x height bytes): each pixel in its palette colour, transparent
// pixels in the transparent colour, opaque, or with kWebTransparentAlpha
// fully transparent. The input must be complete (no missing bytes). Returns
// the core's result; kPictureOk when the pixels are written.
DRAVELLO_WEB_EXPORT int32_t DravelloConvertRgba(const uint8_t* bytes, uint32_t size, int32_t flags,
                                                uint32_t transparentRgb, uint8_t* rgba);

// The picture as the converter's PNG file (kWebTransparentAlpha gives its
// tRNS chunk). On kPictureOk *png and *pngSize hold a buffer to free with
// DravelloFree; kWebPngFailed when the encoder failed.
const int32_t kWebPngFailed = 100;
DRAVELLO_WEB_EXPORT int32_t DravelloEncodePng(const uint8_t* bytes, uint32_t size, int32_t flags,
                                              uint32_t transparentRgb, uint8_t** png, uint32_t* pngSize);

// Buffers for the page: input bytes, fields, RGBA.
DRAVELLO_WEB_EXPORT uint8_t* DravelloAlloc(uint32_t size);
DRAVELLO_WEB_EXPORT void DravelloFree(void* buffer);

// Opens the pack in `bytes`: kPackOk (packs/pack_reader.h) with *table set to
// a handle for the calls below, freed by DravelloPackClose; any other result
// leaves nothing to close. The bytes must stay while the table is open.
DRAVELLO_WEB_EXPORT int32_t DravelloPackOpen(const uint8_t* bytes, uint32_t size, void** table);
DRAVELLO_WEB_EXPORT uint32_t DravelloPackCount(const void* table);
// Entry `index`'s name made safe as a file name (packs' SafeEntryName, code
// page 932 bytes, NUL-terminated) into `name`, which holds kWebNameBytes.
const int32_t kWebNameBytes = 48;
DRAVELLO_WEB_EXPORT void DravelloPackEntryName(const void* table, uint32_t index, char* name);
// Decodes entry `index` of the pack the table was opened from: kPackOk with
// *data / *dataSize (free with DravelloFree; an empty entry gives null and 0),
// the reader's result, or kWebNoSuchEntry for an index past the table.
const int32_t kWebNoSuchEntry = 101;
DRAVELLO_WEB_EXPORT int32_t DravelloPackExtract(const uint8_t* bytes, uint32_t size, const void* table,
                                                uint32_t index, uint8_t** data, uint32_t* dataSize);
DRAVELLO_WEB_EXPORT void DravelloPackClose(void* table);

#ifdef __cplusplus
}
#endif
