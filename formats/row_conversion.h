// One row of PGD or icon data turned into palette indices: 1-bit, 2-bit, and
// 2-bit with the row's mask bytes. `flip` (0x00 or 0xFF) complements the pixel
// bytes, never the mask. A mask byte m covers pixel bytes 2m (high nibble)
// and 2m + 1 (low nibble). Every way reads only the row's own bytes and
// writes exactly the row's indices.
//
// There are four ways of doing it, all giving the same bytes: lookup tables
// a byte at a time (any processor), SSE2 sixteen indices per store, AVX2
// thirty-two per store, and WebAssembly's SIMD sixteen per store. The best
// one the processor offers is chosen on first use, once for the whole
// module.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"

typedef void (*PlainRowProc)(const uint8_t* row, int rowBytes, uint8_t flip, uint8_t* out);
typedef void (*MaskedRowProc)(const uint8_t* row, const uint8_t* mask, int rowBytes, uint8_t flip,
                              uint8_t* out);

// Asks the processor to bring `count` bytes into its caches ahead of use.
typedef void (*FetchAheadProc)(const uint8_t* bytes, uint64_t count);

struct RowConverters {
  PlainRowProc oneBit;
  PlainRowProc twoBit;
  MaskedRowProc masked;       // `rowBytes` is even
  FetchAheadProc fetchAhead;  // null where the path's processors have no prefetch instruction
};

enum RowPath { kTableRows, kSse2Rows, kAvx2Rows, kSimd128Rows, kRowPathCount };

// The converters in use: the best path the processor has, unless
// UseRowPath chose another. Safe to call from several threads at once.
const RowConverters& ChosenRows();
// The path those converters belong to.
RowPath RowPathInUse();

// Whether this processor (and, for AVX2, the operating system) runs a path.
bool RowPathSupported(RowPath path);
// The best supported path.
RowPath BestRowPath();
// "table", "sse2", "avx2" or "simd128".
const char* RowPathName(RowPath path);
// Makes later conversions use `path`, for tests and benchmarks; false, and
// nothing changed, when the processor lacks it.
bool UseRowPath(RowPath path);

// Each path's converters, in a file of its own. The vector paths hand the
// last bytes of a row that do not fill a whole step to a narrower path.
extern const RowConverters kTableRowConverters;
extern const RowConverters kSse2RowConverters;
extern const RowConverters kAvx2RowConverters;
// WebAssembly builds with SIMD only.
extern const RowConverters kSimd128RowConverters;

// The vector paths' way of fetching ahead (x86 builds only).
void FetchAheadWithSse(const uint8_t* bytes, uint64_t count);

// One source row of a PGD picture or an icon: its pixel bytes and, for a
// masked picture, its mask bytes (else null), for row `done` of a block
// counted from the block's first address.
typedef void (*SourceRowProc)(const uint8_t* row, const uint8_t* mask, int rowBytes, int done, void* context);

// The walk ConvertPicturePixels makes, for a caller that writes the rows in
// its own way: each source row of a PGD picture or an icon (not a sprite)
// handed to `convert` in the order that fills a block of `order` from its
// first address, bytes missing at the end counted as zero, `rowDone` told
// after each row and able to stop the walk. kPictureOk or kPictureStopped;
// the caller has checked the description.
int WalkPictureRows(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                    PictureRowOrder order, SourceRowProc convert, void* convertContext,
                    PictureRowDone rowDone, void* context);
