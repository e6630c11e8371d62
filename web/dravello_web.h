// The C interface the web page calls in the WebAssembly module: a picture
// described once, its pixels as RGBA for a canvas and its PNG file made from
// that description, and the pictures inside a pack. The input's bytes stay
// where the page holds them in the module's memory, and so does each
// description; nothing is kept between calls but the pack tables the page
// opens and closes itself. Sizes are 32-bit here, which is what the module's
// memory can hold; the core counts in 64 bits.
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

// Bytes of the block that holds one description.
DRAVELLO_WEB_EXPORT uint32_t DravelloDescriptionSize(void);

// Describes the `size` bytes at `bytes`, recognising what `flags` asks for
// (kWebIcons, kWebSprites): the description goes into `description` (a block
// of DravelloDescriptionSize bytes, which the calls below take) and what the
// page shows of it into `fields` (kWebFieldCount entries). Returns its result
// field: the core's, or kWebDataCutShort for a picture whose bytes hold less
// than half of the pixel data its header declares (damaged: the page takes
// no room for it, as every front end that reads files it did not choose).
const int32_t kWebDataCutShort = 102;
DRAVELLO_WEB_EXPORT int32_t DravelloDescribe(const uint8_t* bytes, uint32_t size, int32_t flags,
                                             void* description, int32_t* fields);

// Writes the described picture's width x height RGBA pixels, rows from the
// top, into `rgba` (4 x width x height bytes): each pixel in its palette
// colour, transparent pixels in `transparentRgb` (red in bits 16-23, blue in
// 0-7), opaque, or with kWebTransparentAlpha fully transparent; kWebInvert
// inverts the levels. Bytes the input lacks count as zero. Returns the
// core's result; kPictureOk when the pixels are written.
DRAVELLO_WEB_EXPORT int32_t DravelloConvertRgba(const void* description, const uint8_t* bytes, uint32_t size,
                                                int32_t flags, uint32_t transparentRgb, uint8_t* rgba);

// The described picture as the converter's PNG file, with the same flags and
// colour (kWebTransparentAlpha gives its tRNS chunk). On kPictureOk *png and
// *pngSize hold a buffer to free with DravelloFree; kWebPngFailed when the
// encoder failed.
const int32_t kWebPngFailed = 100;
DRAVELLO_WEB_EXPORT int32_t DravelloEncodePng(const void* description, const uint8_t* bytes, uint32_t size,
                                              int32_t flags, uint32_t transparentRgb, uint8_t** png,
                                              uint32_t* pngSize);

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
// What entry `index` of the pack the table was opened from asks for, before
// it is had: *room, the bytes DravelloPackEntry takes for it (0 for a stored
// entry, read where it lies; else its original size as its own head
// declares it, within what its method can make of its stored bytes, capped
// at 2^32 - 1). kPackOk, the reader's result, or kWebNoSuchEntry.
DRAVELLO_WEB_EXPORT int32_t DravelloPackEntryRoom(const uint8_t* bytes, uint32_t size, const void* table,
                                                  uint32_t index, uint32_t* room);
// Entry `index` of the pack the table was opened from, as its original bytes
// *data / *dataSize: a stored entry where it lies in the pack's bytes (*owned
// 0: nothing copied, good while the pack's bytes are), any other decoded into
// a new buffer (*owned 1: free it with DravelloFree; an empty entry gives
// null and 0). kPackOk, the reader's result, or kWebNoSuchEntry for an index
// past the table.
const int32_t kWebNoSuchEntry = 101;
DRAVELLO_WEB_EXPORT int32_t DravelloPackEntry(const uint8_t* bytes, uint32_t size, const void* table,
                                              uint32_t index, const uint8_t** data, uint32_t* dataSize,
                                              int32_t* owned);
DRAVELLO_WEB_EXPORT void DravelloPackClose(void* table);

// Whether the bytes start with a pack's magic: such a file, opened by name,
// is read as a pack and nothing else (web/pack_recognition.cpp).
DRAVELLO_WEB_EXPORT int32_t DravelloStartsLikePack(const uint8_t* bytes, uint32_t size);
// Whether a file of `fileSize` bytes whose first `headSize` bytes (2 KB, or
// the whole file when it is shorter) are at `head` is a pack as far as they
// show: how a file found in a folder is taken for a pack whatever its name.
DRAVELLO_WEB_EXPORT int32_t DravelloLooksLikePack(const uint8_t* head, uint32_t headSize, uint32_t fileSize);

// Whether `length` bytes of code page 932 can name an entry stored by
// `choice` (packs/pack_writer.h's PackEntryChoice): kPackWriteOk or the
// name's fault (web/pack_writer_web.cpp).
DRAVELLO_WEB_EXPORT int32_t DravelloCheckPackName(const uint8_t* name, uint32_t length, int32_t choice);

// One file to pack: its entry name's code page 932 bytes and its data.
struct WebPackFile {
  const uint8_t* name;
  uint32_t nameLength;
  const uint8_t* data;
  uint32_t size;
};

// Writes the `count` files, in order, into one pack of `kind` (PackFpk or
// PackPar), each entry stored by `choice`. kPackWriteOk with the pack in
// *pack / *packSize (free it with DravelloFree); else the writer's result,
// with *failed the file it failed on, or -1 for the pack as a whole.
DRAVELLO_WEB_EXPORT int32_t DravelloWritePack(int32_t kind, int32_t choice, uint32_t count,
                                              const WebPackFile* files, uint8_t** pack, uint32_t* packSize,
                                              int32_t* failed);

// Encode's choices beside kWebInvert, as bits of `flags`.
enum {
  kWebPad = 16,     // widen a PGD or a sprite to a multiple of 8 rather than refuse it
  kWebStrict = 32,  // refuse greys between the four levels
};

// What making a picture of artwork came to, as 32-bit fields in this order.
enum {
  kWebArtworkRead,          // artwork/artwork_reader.h's ArtworkReadResult
  kWebArtworkBmpResult,     // for a BMP file the reader refused
  kWebArtworkRefusal,       // artwork/artwork_encoder.h's ArtworkEncodeResult
  kWebArtworkEncodeResult,  // the picture encoder's, for a shape refused
  kWebArtworkKind,          // the picture asked for: 0 PGD, 1 icon, 2 sprite
  kWebArtworkWidth,         // its sides; the artwork's, when it could not be read
  kWebArtworkHeight,
  kWebArtworkX,  // the pixel a refusal names
  kWebArtworkY,
  kWebArtworkGreys,  // greys between the four levels, and the first of them
  kWebArtworkGreysX,
  kWebArtworkGreysY,
  // Pixels made transparent because their colour is not grey (alpha below
  // half not among them), how many colours they are (1 to 4, or 5 for more
  // than 4), and for up to 4 colours each colour (0xRRGGBB) and its pixels,
  // most pixels first.
  kWebArtworkNotGrey,
  kWebArtworkNotGreyColours,
  kWebArtworkColour1,
  kWebArtworkColour1Pixels,
  kWebArtworkColour2,
  kWebArtworkColour2Pixels,
  kWebArtworkColour3,
  kWebArtworkColour3Pixels,
  kWebArtworkColour4,
  kWebArtworkColour4Pixels,
  // At 1-bit depth: light and dark grey pixels made black with the foreground.
  kWebArtworkMergedGreys,
  kWebArtworkFieldCount
};

// Makes the PNG or BMP artwork in `bytes` into the picture that `kind` (as
// kWebArtworkKind), `depth`, `mask` (artwork/artwork_encoder.h's MaskChoice)
// and `flags` (kWebInvert, kWebPad, kWebStrict) ask for, refusing artwork
// of more than `largestPixels` pixels before it takes room. Fills `fields`
// (kWebArtworkFieldCount entries) and, for a PNG file libpng stopped on,
// its message into `pngMessage` (160 bytes). 0 with the file in *file /
// *fileSize (free it with DravelloFree); the reader's result when the
// artwork cannot be read; kWebArtworkRefused when it cannot be that picture
// (web/encoder_web.cpp).
const int32_t kWebArtworkRefused = 100;
DRAVELLO_WEB_EXPORT int32_t DravelloEncodeArtwork(const uint8_t* bytes, uint32_t size, int32_t kind,
                                                  int32_t depth, int32_t mask, int32_t flags,
                                                  uint32_t largestPixels, int32_t* fields, char* pngMessage,
                                                  uint8_t** file, uint32_t* fileSize);

#ifdef __cplusplus
}
#endif
