#include "fuzz/layer_checks.h"

#include <string.h>

#include <vector>

#include "formats/picture_colours.h"
#include "formats/picture_decoder.h"
#include "fuzz/delivered_blocks.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reference_model.h"

namespace {

// As in the plug-in's runs: larger pictures are described, not converted.
const uint64_t kLargestConvertedPixels = 1u << 16;
// Rows wider than the picture: the bytes between rows must stay as they were.
const uint64_t kStridePadding = 5;
const uint8_t kUntouchedByte = 0xEE;

struct RowWatch {
  int calls;
  int last;
  int stopRow;  // -1: never stops
};

int WatchRow(int done, int last, void* context) {
  RowWatch* watch = static_cast<RowWatch*>(context);
  FUZZ_CHECK(done == watch->calls);
  FUZZ_CHECK(last == watch->last);
  ++watch->calls;
  return done == watch->stopRow ? 1 : 0;
}

void CheckDescription(const PictureDescription& d, const ExpectedPicture& expected,
                      uint32_t transparentColor) {
  if (!expected.recognised) {
    FUZZ_CHECK(d.result == kPictureNotRecognised || d.result == kPictureSizeMismatch);
    return;
  }
  FUZZ_CHECK(d.result == (ExpectedPixelCount(expected) == 0 ? kPictureEmpty : kPictureOk));
  FUZZ_CHECK(d.kind == expected.kind && d.depth == expected.depth && d.masked == expected.masked);
  FUZZ_CHECK(d.width == expected.width && d.height == expected.height);
  FUZZ_CHECK(d.dataOffset == expected.dataOffset && d.dataSize == ExpectedDataSize(expected));
  const bool transparent = expected.masked || expected.kind == Sprite;
  FUZZ_CHECK(d.usedEntries == (expected.depth == 1 ? 2 : transparent ? 5 : 4));
  // The colours, opaque, laid out as a DIB's palette for the same check as
  // the plug-in's.
  uint8_t palette[4 * kPaletteEntries] = {};
  for (int entry = 0; entry < kPictureColourCount; ++entry) {
    FUZZ_CHECK(d.palette[entry].alpha == 255);
    palette[4 * entry] = d.palette[entry].blue;
    palette[4 * entry + 1] = d.palette[entry].green;
    palette[4 * entry + 2] = d.palette[entry].red;
  }
  CheckPaletteEntries(palette, expected, transparentColor, false);
}

// 32-bit pixels in padded rows, RGBA from the top and BGRA from the bottom,
// the transparent index clear in one and opaque in the other: each pixel is
// its model index's colour.
void CheckColours(const PictureDescription& d, const uint8_t* data, size_t size, const FuzzOptions& options,
                  const std::vector<uint8_t>& model) {
  const uint64_t width = static_cast<uint64_t>(d.width);
  const uint64_t stride = 4 * width + kStridePadding;
  for (PictureRowOrder order : {kRowsTopDown, kRowsBottomUp}) {
    const bool rgba = order == kRowsTopDown;
    const PictureColours colours = PictureColoursOf(d, rgba);
    std::vector<uint8_t> rows(static_cast<size_t>(PixelRowsSize(d, stride)), kUntouchedByte);
    FUZZ_CHECK(ConvertPictureColours(d, data, size, options.invertLevels, colours,
                                     {rows.data(), stride, order, rgba ? kPixelsRgba : kPixelsBgra}, nullptr,
                                     nullptr) == kPictureOk);
    for (uint64_t y = 0; y < static_cast<uint64_t>(d.height); ++y) {
      const uint64_t modelRow = order == kRowsBottomUp ? y : static_cast<uint64_t>(d.height) - 1 - y;
      const uint8_t* row = rows.data() + y * stride;
      for (uint64_t x = 0; x < width; ++x) {
        const uint8_t index = model[modelRow * width + x];
        FUZZ_CHECK(index < kPictureColourCount);
        const PictureColour& c = colours.entry[index];
        const uint8_t* pixel = row + 4 * x;
        FUZZ_CHECK(pixel[0] == (rgba ? c.red : c.blue) && pixel[1] == c.green &&
                   pixel[2] == (rgba ? c.blue : c.red) && pixel[3] == c.alpha);
      }
      if (y + 1 < static_cast<uint64_t>(d.height)) {
        for (uint64_t x = 4 * width; x < stride; ++x) FUZZ_CHECK(row[x] == kUntouchedByte);
      }
    }
  }
}

// Converts in both row orders into padded rows, and compares every index
// with the model's (which lists the bottom row first).
void CheckConversion(const PictureDescription& d, const ExpectedPicture& expected, const uint8_t* data,
                     size_t size, const FuzzOptions& options) {
  const uint64_t count = ExpectedPixelCount(expected);
  if (d.result != kPictureOk || count > kLargestConvertedPixels) return;
  std::vector<uint8_t> model(static_cast<size_t>(count));
  ExpectedPixels(expected, data, size, options.invertLevels, model.data());
  const uint64_t width = static_cast<uint64_t>(d.width);
  const uint64_t stride = width + kStridePadding;
  const bool stops = options.progress == kProgressStops || options.progress == kProgressStopsOther;
  for (PictureRowOrder order : {kRowsTopDown, kRowsBottomUp}) {
    std::vector<uint8_t> rows(static_cast<size_t>(PictureRowsSize(d, stride)), kUntouchedByte);
    RowWatch watch = {0, d.height - 1, stops ? options.stopRow : -1};
    const bool watched = options.progress != kNoProgress;
    const int result = ConvertPicturePixels(d, data, size, options.invertLevels, {rows.data(), stride, order},
                                            watched ? WatchRow : nullptr, &watch);
    const bool stopped = watched && stops && d.kind != Sprite && options.stopRow < d.height;
    FUZZ_CHECK(result == (stopped ? kPictureStopped : kPictureOk));
    if (stopped) {
      FUZZ_CHECK(watch.calls == options.stopRow + 1);
      continue;
    }
    FUZZ_CHECK(watch.calls == (watched && d.kind != Sprite ? d.height : 0));
    for (uint64_t y = 0; y < static_cast<uint64_t>(d.height); ++y) {
      const uint64_t modelRow = order == kRowsBottomUp ? y : static_cast<uint64_t>(d.height) - 1 - y;
      FUZZ_CHECK(memcmp(rows.data() + y * stride, model.data() + modelRow * width, width) == 0);
      if (y + 1 < static_cast<uint64_t>(d.height)) {
        for (uint64_t x = width; x < stride; ++x) FUZZ_CHECK(rows[y * stride + x] == kUntouchedByte);
      }
    }
  }
  CheckColours(d, data, size, options, model);
  // A stride narrower than the picture is refused, and nothing is written.
  uint8_t one = kUntouchedByte;
  FUZZ_CHECK(ConvertPicturePixels(d, data, size, false, {&one, width - 1, kRowsTopDown}, nullptr, nullptr) ==
             kPictureBadRows);
  FUZZ_CHECK(one == kUntouchedByte);
}

}  // namespace

void CheckDecodingLayer(const uint8_t* data, size_t size, const uint8_t* hostHead, size_t hostHeadSize,
                        const FuzzOptions& options, uint32_t transparentColor) {
  PluginSettingsRecord model = {options.invertLevels, transparentColor, options.iconSupport,
                                options.spriteSupport};
  const PictureSettings settings = {transparentColor, options.iconSupport, options.spriteSupport};

  // A whole file or pack entry: its size is known and compared.
  const RecognitionInput whole = {data, size, true, true, size};
  const ExpectedPicture expectedWhole = ExpectedRecognition(whole, model);
  const PictureDescription described = DescribePicture(data, size, size, kSizeOfWholeInput, settings);
  CheckDescription(described, expectedWhole, transparentColor);
  CheckConversion(described, expectedWhole, data, size, options);

  // A host's bytes in memory, size unknown; and a host's head beside its
  // file, the size there for icons and sprites alone.
  const RecognitionInput unknown = {data, size, false, false, 0};
  CheckDescription(DescribePicture(data, size, 0, kSizeNotKnown, settings),
                   ExpectedRecognition(unknown, model), transparentColor);
  const RecognitionInput head = {hostHead, hostHeadSize, false, true, size};
  CheckDescription(DescribePicture(hostHead, hostHeadSize, size, kSizeForHeaderless, settings),
                   ExpectedRecognition(head, model), transparentColor);
}
