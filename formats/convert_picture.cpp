#include "formats/convert_picture.h"

#include <string.h>

#include "formats/pixel_tables.h"
#include "formats/row_conversion.h"

namespace {

const int kLargestRowBytes = (kLargestDimension / 8 * 8) / 4;  // 2-bit row of the widest picture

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

// The source rows are read from the last to the first, an order the
// processor's own prefetching does not foresee: where the row path can, the
// pixel bytes (and mask bytes) of the row converted four rows later are
// asked for ahead.
const int kRowsAhead = 4;

void FetchSourceAhead(const RowConverters& rows, SourceBytes source, uint64_t offset, uint64_t count) {
  if (rows.fetchAhead == nullptr || offset >= source.size) return;
  rows.fetchAhead(source.data + offset, count < source.size - offset ? count : source.size - offset);
}

int ConvertRows(const PictureLayout& layout, SourceBytes source, uint8_t flip, uint8_t* pixels,
                ProgressProc progress, intptr_t userData) {
  const uint64_t width = static_cast<uint64_t>(layout.width);
  const int rowBytes = layout.width * layout.depth / 8;
  const uint64_t maskStart = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(layout.height);
  uint8_t rowScratch[kLargestRowBytes];
  uint8_t maskScratch[kLargestRowBytes / 2];
  const RowConverters& rows = ChosenRows();
  // The block is bottom-up, so its first row is the picture's last one. It
  // is filled in address order, from the source's last row to its first:
  // the processor foresees ascending stores, and a descending walk through
  // the block costs about as much as all the conversion's own work. The
  // source, a quarter or less of the block's size, is read backwards instead.
  for (int done = 0; done < layout.height; ++done) {
    const uint64_t r = static_cast<uint64_t>(layout.height - 1 - done);
    const uint64_t rowOffset = r * static_cast<uint64_t>(rowBytes);
    const uint8_t* row = BytesAt(source, rowOffset, static_cast<uint64_t>(rowBytes), rowScratch);
    uint8_t* out = pixels + static_cast<uint64_t>(done) * width;
    if (r >= kRowsAhead) {
      const uint64_t aheadOffset = rowOffset - kRowsAhead * static_cast<uint64_t>(rowBytes);
      FetchSourceAhead(rows, source, aheadOffset, static_cast<uint64_t>(rowBytes));
      if (layout.masked)
        FetchSourceAhead(rows, source, maskStart + aheadOffset / 2, static_cast<uint64_t>(rowBytes / 2));
    }
    if (layout.depth == 1) {
      rows.oneBit(row, rowBytes, flip, out);
    } else if (layout.masked) {
      const uint8_t* mask =
          BytesAt(source, maskStart + rowOffset / 2, static_cast<uint64_t>(rowBytes / 2), maskScratch);
      rows.masked(row, mask, rowBytes, flip, out);
    } else {
      rows.twoBit(row, rowBytes, flip, out);
    }
    if (progress != nullptr && progress(done, layout.height - 1, userData) != 0) return kResultStopped;
  }
  return kResultSuccess;
}

// Column blocks of 8 x 8 pixels, each row three bytes: high bits, low bits,
// transparency, least significant bit leftmost.
void ConvertSprite(const PictureLayout& layout, SourceBytes source, uint8_t flip, uint8_t* pixels) {
  const uint64_t width = static_cast<uint64_t>(layout.width);
  const int blocks = layout.width / 8;
  uint8_t blockScratch[kSpriteBlockSize];
  for (int i = 0; i < blocks; ++i) {
    const uint8_t* block =
        BytesAt(source, static_cast<uint64_t>(i) * kSpriteBlockSize, kSpriteBlockSize, blockScratch);
    for (int j = 0; j < kSpriteHeight; ++j) {
      const uint8_t* bytes = block + 3 * j;
      uint64_t level = (kSpreadBits.entry[bytes[0] ^ flip] << 1) | kSpreadBits.entry[bytes[1] ^ flip];
      uint64_t hide = kSpreadBits.entry[bytes[2]] * 0xFFu;
      uint8_t* out =
          pixels + static_cast<uint64_t>(kSpriteHeight - 1 - j) * width + 8u * static_cast<uint64_t>(i);
      StoreEight(out, (level & ~hide) | (kTransparent8 & hide));
    }
  }
}

}  // namespace

PictureLayout CurrentLayout() {
  PictureLayout layout;
  layout.kind = CurrentKind();
  layout.depth = CurrentImage.depth;
  layout.masked = CurrentImageMasked();
  layout.width = CurrentImage.width;
  layout.height = CurrentImage.height;
  return layout;
}

uint64_t PictureDataSize(const PictureLayout& layout) {
  const uint64_t pixels = PixelBlockSize(layout);
  if (layout.kind == Sprite) return static_cast<uint64_t>(layout.width) / 8 * kSpriteBlockSize;
  if (layout.depth == 1) return pixels / 8;
  return layout.masked ? pixels / 4 + pixels / 8 : pixels / 4;
}

int ConvertPicture(const PictureLayout& layout, SourceBytes source, bool invert, uint8_t* pixels,
                   ProgressProc progress, intptr_t userData) {
  const uint8_t flip = invert ? 0xFF : 0x00;
  if (layout.kind == Sprite) {
    ConvertSprite(layout, source, flip, pixels);
    return kResultSuccess;
  }
  return ConvertRows(layout, source, flip, pixels, progress, userData);
}
