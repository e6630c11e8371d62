// Recognition of the three formats and the conversion of their pixel data
// into palette indices, over bytes the caller holds.
#include "formats/picture_decoder.h"

#include <string.h>

#include "formats/pixel_tables.h"
#include "formats/row_conversion.h"

namespace {

void SetGreyLevels(PictureColour* palette) {
  const uint8_t greys[3] = {85, 170, 255};
  for (int entry = 1; entry <= 3; ++entry) {
    palette[entry].blue = greys[entry - 1];
    palette[entry].green = greys[entry - 1];
    palette[entry].red = greys[entry - 1];
  }
}

void SetTransparentEntry(PictureColour* palette, uint32_t color) {
  palette[kTransparentIndex].blue = static_cast<uint8_t>(color);
  palette[kTransparentIndex].green = static_cast<uint8_t>(color >> 8);
  palette[kTransparentIndex].red = static_cast<uint8_t>(color >> 16);
}

PictureDescription NothingRecognised(int result) {
  PictureDescription picture;
  memset(&picture, 0, sizeof picture);
  picture.result = result;
  picture.kind = Pgd;
  for (PictureColour& colour : picture.palette) colour.alpha = 255;
  return picture;
}

// The header's own rules; the size field is compared by the caller.
bool IsPgdHeader(const uint8_t* h) {
  const int16_t width = static_cast<int16_t>(ReadLittle16(h + 10));
  const int16_t height = static_cast<int16_t>(ReadLittle16(h + 12));
  return ReadLittle32(h) == kPgdMagic && (h[8] == 1 || h[8] == 2) && width > 0 && height > 0 &&
         width % 8 == 0 && ReadLittle32(h + 16) != 0;
}

PictureDescription PgdPicture(const uint8_t* h, const PictureSettings& settings) {
  PictureDescription picture = NothingRecognised(kPictureOk);
  picture.kind = Pgd;
  picture.depth = h[8];
  picture.masked = picture.depth == 2 && h[9] == 1;
  picture.width = ReadLittle16(h + 10);
  picture.height = ReadLittle16(h + 12);
  picture.dataOffset = kPgdHeaderSize;
  if (picture.depth == 1) {
    picture.palette[1].blue = picture.palette[1].green = picture.palette[1].red = 255;
    picture.usedEntries = 2;
  } else {
    SetGreyLevels(picture.palette);
    picture.usedEntries = 4;
    if (picture.masked) {
      SetTransparentEntry(picture.palette, settings.transparentColor);
      picture.usedEntries = kTransparentIndex + 1;
    }
  }
  picture.dataSize = PixelDataSize(picture);
  return picture;
}

PictureDescription HeaderlessPicture(ImageKind kind, int width, const PictureSettings& settings) {
  PictureDescription picture = NothingRecognised(width > 0 ? kPictureOk : kPictureEmpty);
  picture.kind = kind;
  picture.depth = 2;
  picture.width = width;
  picture.height = kind == Sprite ? kSpriteHeight : kIconSide;
  SetGreyLevels(picture.palette);
  picture.usedEntries = 4;
  if (kind == Sprite) {
    SetTransparentEntry(picture.palette, settings.transparentColor);
    picture.usedEntries = kTransparentIndex + 1;
  }
  picture.dataSize = PixelDataSize(picture);
  return picture;
}

}  // namespace

uint64_t PixelDataSize(const PictureDescription& picture) {
  const uint64_t pixels = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
  if (picture.kind == Sprite) return static_cast<uint64_t>(picture.width) / 8 * kSpriteBlockSize;
  if (picture.depth == 1) return pixels / 8;
  return picture.masked ? pixels / 4 + pixels / 8 : pixels / 4;
}

PictureDescription DescribePicture(const uint8_t* head, uint64_t headSize, uint64_t trueSize,
                                   PictureSize sizeUse, const PictureSettings& settings) {
  bool sizeMismatch = false;
  if (head != nullptr && headSize >= static_cast<uint64_t>(kPgdHeaderSize) && IsPgdHeader(head)) {
    if (sizeUse != kSizeOfWholeInput || ReadLittle32(head + 4) == trueSize) return PgdPicture(head, settings);
    sizeMismatch = true;
  }
  const int notRecognised = sizeMismatch ? kPictureSizeMismatch : kPictureNotRecognised;
  if (sizeUse == kSizeNotKnown) return NothingRecognised(notRecognised);
  if (settings.iconSupport && trueSize == static_cast<uint64_t>(kIconFileSize))
    return HeaderlessPicture(Icon, kIconSide, settings);
  if (settings.spriteSupport && trueSize % kSpriteBlockSize == 0 &&
      trueSize / 3 <= static_cast<uint64_t>(kLargestDimension)) {
    // A width the 16-bit field of a bitmap header cannot hold is no sprite.
    return HeaderlessPicture(Sprite, static_cast<int>(trueSize / 3), settings);
  }
  return NothingRecognised(notRecognised);
}

uint64_t PictureRowsSize(const PictureDescription& picture, uint64_t stride) {
  if (picture.width <= 0 || picture.height <= 0) return 0;
  return (static_cast<uint64_t>(picture.height) - 1) * stride + static_cast<uint64_t>(picture.width);
}

namespace {

const int kLargestRowBytes = (kLargestDimension / 8 * 8) / 4;  // 2-bit row of the widest picture

// The pixel data as far as they are there: bytes past `size` count as zero.
struct SourceBytes {
  const uint8_t* data;
  uint64_t size;
};

// The `count` bytes at `offset` of the source; where they run past the end,
// a zero-padded copy in `scratch` (which holds at least `count` bytes).
const uint8_t* BytesAt(SourceBytes source, uint64_t offset, uint64_t count, uint8_t* scratch) {
  if (offset <= source.size && count <= source.size - offset) return source.data + offset;
  memset(scratch, 0, static_cast<size_t>(count));
  if (offset < source.size) {
    memcpy(scratch, source.data + offset, static_cast<size_t>(source.size - offset));
  }
  return scratch;
}

// Where the rows are written from the last source row to the first (a
// bottom-up block filled in address order), the processor's own prefetching
// does not foresee the source's order: where the row path can, the pixel
// bytes (and mask bytes) of the row converted four rows later are asked for
// ahead.
const int kRowsAhead = 4;

void FetchSourceAhead(const RowConverters& rows, SourceBytes source, uint64_t offset, uint64_t count) {
  if (rows.fetchAhead == nullptr || offset >= source.size) return;
  rows.fetchAhead(source.data + offset, count < source.size - offset ? count : source.size - offset);
}

// Each source row to `convert` in the order that fills the block from its
// first address, then the caller's word. The output is filled in address
// order: the processor foresees ascending stores, and a descending walk
// through a large block costs about as much as all the conversion's own
// work. For bottom-up rows the source, a quarter or less of the output's
// size, is read backwards instead.
int WalkRows(const PictureDescription& picture, SourceBytes source, PictureRowOrder order,
             SourceRowProc convert, void* convertContext, PictureRowDone rowDone, void* context) {
  const int rowBytes = picture.width * picture.depth / 8;
  const uint64_t maskStart = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(picture.height);
  uint8_t rowScratch[kLargestRowBytes];
  uint8_t maskScratch[kLargestRowBytes / 2];
  const RowConverters& rows = ChosenRows();
  const bool backwards = order == kRowsBottomUp;
  for (int done = 0; done < picture.height; ++done) {
    const uint64_t r = static_cast<uint64_t>(backwards ? picture.height - 1 - done : done);
    const uint64_t rowOffset = r * static_cast<uint64_t>(rowBytes);
    const uint8_t* row = BytesAt(source, rowOffset, static_cast<uint64_t>(rowBytes), rowScratch);
    if (backwards && r >= kRowsAhead) {
      const uint64_t aheadOffset = rowOffset - kRowsAhead * static_cast<uint64_t>(rowBytes);
      FetchSourceAhead(rows, source, aheadOffset, static_cast<uint64_t>(rowBytes));
      if (picture.masked)
        FetchSourceAhead(rows, source, maskStart + aheadOffset / 2, static_cast<uint64_t>(rowBytes / 2));
    }
    const uint8_t* mask = picture.masked ? BytesAt(source, maskStart + rowOffset / 2,
                                                   static_cast<uint64_t>(rowBytes / 2), maskScratch)
                                         : nullptr;
    convert(row, mask, rowBytes, done, convertContext);
    if (rowDone != nullptr && rowDone(done, picture.height - 1, context) != 0) return kPictureStopped;
  }
  return kPictureOk;
}

// Rows of indices into the caller's block.
struct IndexRows {
  const RowConverters* converters;
  int depth;
  uint8_t flip;
  PictureRows out;
};

void ConvertIndexRow(const uint8_t* row, const uint8_t* mask, int rowBytes, int done, void* context) {
  const IndexRows& rows = *static_cast<const IndexRows*>(context);
  uint8_t* target = rows.out.pixels + static_cast<uint64_t>(done) * rows.out.stride;
  if (rows.depth == 1) {
    rows.converters->oneBit(row, rowBytes, rows.flip, target);
  } else if (mask != nullptr) {
    rows.converters->masked(row, mask, rowBytes, rows.flip, target);
  } else {
    rows.converters->twoBit(row, rowBytes, rows.flip, target);
  }
}

int ConvertRows(const PictureDescription& picture, SourceBytes source, uint8_t flip, const PictureRows& out,
                PictureRowDone rowDone, void* context) {
  IndexRows rows = {&ChosenRows(), picture.depth, flip, out};
  return WalkRows(picture, source, out.order, ConvertIndexRow, &rows, rowDone, context);
}

// Column blocks of 8 x 8 pixels, each row three bytes: high bits, low bits,
// transparency, least significant bit leftmost.
void ConvertSprite(const PictureDescription& picture, SourceBytes source, uint8_t flip,
                   const PictureRows& out) {
  const int blocks = picture.width / 8;
  uint8_t blockScratch[kSpriteBlockSize];
  for (int i = 0; i < blocks; ++i) {
    const uint8_t* block =
        BytesAt(source, static_cast<uint64_t>(i) * kSpriteBlockSize, kSpriteBlockSize, blockScratch);
    for (int j = 0; j < kSpriteHeight; ++j) {
      const uint8_t* bytes = block + 3 * j;
      uint64_t level = (kSpreadBits.entry[bytes[0] ^ flip] << 1) | kSpreadBits.entry[bytes[1] ^ flip];
      uint64_t hide = kSpreadBits.entry[bytes[2]] * 0xFFu;
      const uint64_t outRow = static_cast<uint64_t>(out.order == kRowsBottomUp ? kSpriteHeight - 1 - j : j);
      StoreEight(out.pixels + outRow * out.stride + 8u * static_cast<uint64_t>(i),
                 (level & ~hide) | (kTransparent8 & hide));
    }
  }
}

}  // namespace

int ConvertPictureData(const PictureDescription& picture, const uint8_t* data, uint64_t dataSize,
                       bool invertLevels, const PictureRows& rows, PictureRowDone rowDone, void* context) {
  if (picture.result == kPictureEmpty) return kPictureEmpty;
  if (picture.result != kPictureOk) return kPictureNotRecognised;
  if (picture.width <= 0 || picture.height <= 0) return kPictureEmpty;
  if (rows.pixels == nullptr || rows.stride < static_cast<uint64_t>(picture.width)) return kPictureBadRows;
  SourceBytes source = {data, data != nullptr ? dataSize : 0};
  if (source.size > picture.dataSize) source.size = picture.dataSize;
  const uint8_t flip = invertLevels ? 0xFF : 0x00;
  if (picture.kind == Sprite) {
    ConvertSprite(picture, source, flip, rows);
    return kPictureOk;
  }
  return ConvertRows(picture, source, flip, rows, rowDone, context);
}

int ConvertPicturePixels(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                         bool invertLevels, const PictureRows& rows, PictureRowDone rowDone, void* context) {
  const bool hasData = input != nullptr && inputSize > picture.dataOffset;
  return ConvertPictureData(picture, hasData ? input + picture.dataOffset : nullptr,
                            hasData ? inputSize - picture.dataOffset : 0, invertLevels, rows, rowDone,
                            context);
}

int WalkPictureRows(const PictureDescription& picture, const uint8_t* input, uint64_t inputSize,
                    PictureRowOrder order, SourceRowProc convert, void* convertContext,
                    PictureRowDone rowDone, void* context) {
  const bool hasData = input != nullptr && inputSize > picture.dataOffset;
  SourceBytes source = {hasData ? input + picture.dataOffset : nullptr,
                        hasData ? inputSize - picture.dataOffset : 0};
  if (source.size > picture.dataSize) source.size = picture.dataSize;
  return WalkRows(picture, source, order, convert, convertContext, rowDone, context);
}
