// libFuzzer target over the way back: pictures encoded from the input's
// levels must decode to the same levels (or be refused at the first pixel
// the kind cannot hold), and the input's bytes packed by every method must
// extract to themselves, the LZSS stream decoding to them on its own too.
// No working buffer may be left over.
//
// The first byte chooses: bit 0 a picture (else bytes to pack); for a
// picture bits 1-2 the kind, bit 3 the depth, bit 4 the mask, bit 5 raw
// values (refusals possible) rather than values the kind holds; the next
// byte the width in eights.
#include <string.h>

#include <vector>

#include "formats/picture_decoder.h"
#include "formats/picture_encoder.h"
#include "fuzz/fuzz_check.h"
#include "packs/lzss_decode.h"
#include "packs/lzss_encode.h"
#include "packs/pack_writer.h"
#include "platform/platform_testing.h"

namespace {

typedef std::vector<uint8_t> Bytes;

PictureShape ShapeOf(uint8_t mode, uint8_t widthByte, uint64_t values) {
  PictureShape shape;
  const int kinds[3] = {Pgd, Icon, Sprite};
  shape.kind = static_cast<ImageKind>(kinds[(mode >> 1 & 3) % 3]);
  shape.depth = shape.kind == Pgd && (mode & 8) != 0 ? 1 : 2;
  shape.masked = shape.kind == Pgd && shape.depth == 2 && (mode & 16) != 0;
  shape.width = 8 * (1 + widthByte % 32);
  shape.height = shape.kind == Icon     ? kIconSide
                 : shape.kind == Sprite ? kSpriteHeight
                                        : 1 + static_cast<int>(values / shape.width % 64);
  if (shape.kind == Icon) shape.width = kIconSide;
  return shape;
}

// What the decoder gives for a value the encoder took (invertLevels off).
uint8_t DecodedValue(const PictureShape& shape, uint8_t value) {
  if (shape.depth == 1) return value != 0 && value != kLevelTransparent ? 1 : 0;
  return value;
}

void FuzzPicture(uint8_t mode, const uint8_t* data, size_t size) {
  if (size < 1) return;
  const PictureShape shape = ShapeOf(mode, data[0], size - 1);
  const bool raw = (mode & 32) != 0;
  const int range = ShapeHoldsTransparency(shape) || shape.depth == 1 ? 5 : 4;
  Bytes levels(static_cast<size_t>(shape.width) * shape.height, 0);
  for (size_t i = 0; i < levels.size() && i + 1 < size; ++i)
    levels[i] = raw ? data[i + 1] : static_cast<uint8_t>(data[i + 1] % range);

  uint64_t fileSize = 0;
  FUZZ_CHECK(EncodedPictureSize(shape, &fileSize) == kEncodeOk);
  Bytes file(fileSize);
  PixelPosition where = {-1, -1};
  const int result = EncodePicture(shape, PictureLevels{levels.data(), uint64_t(shape.width)}, file.data(),
                                   file.size(), &where);
  if (result != kEncodeOk) {
    // Refused at the first pixel the kind cannot hold, and only then.
    FUZZ_CHECK(raw && (result == kEncodeBadLevel || result == kEncodeTransparentPixel));
    const size_t at = static_cast<size_t>(where.y) * shape.width + where.x;
    FUZZ_CHECK(where.x >= 0 && where.x < shape.width && where.y >= 0 && where.y < shape.height);
    FUZZ_CHECK(result == kEncodeBadLevel ? levels[at] > kLevelTransparent : levels[at] == kLevelTransparent);
    for (size_t i = 0; i < at; ++i)
      FUZZ_CHECK(levels[i] < kLevelTransparent ||
                 (levels[i] == kLevelTransparent && result == kEncodeBadLevel));
    return;
  }
  PictureSettings settings = {0x00FF00, true, true};
  const PictureDescription picture =
      DescribePicture(file.data(), file.size(), file.size(), kSizeOfWholeInput, settings);
  FUZZ_CHECK(picture.result == kPictureOk);
  FUZZ_CHECK(picture.kind == shape.kind && picture.width == shape.width && picture.height == shape.height);
  FUZZ_CHECK(picture.depth == shape.depth && picture.masked == shape.masked);
  Bytes decoded(PictureRowsSize(picture, uint64_t(picture.width)));
  const PictureRows rows = {decoded.data(), uint64_t(picture.width), kRowsTopDown};
  FUZZ_CHECK(ConvertPicturePixels(picture, file.data(), file.size(), false, rows, nullptr, nullptr) ==
             kPictureOk);
  for (size_t i = 0; i < levels.size(); ++i) FUZZ_CHECK(decoded[i] == DecodedValue(shape, levels[i]));
}

void FuzzPack(const uint8_t* data, size_t size) {
  // The LZSS stream on its own.
  Bytes stream(LzssEncodedBound(size));
  uint64_t streamSize = 0;
  FUZZ_CHECK(EncodeLzss(data, size, stream.data(), stream.size(), &streamSize) == kPackOk);
  Bytes back(size + 1);
  PackProgressReport progress = StartProgress(nullptr, nullptr, size);
  FUZZ_CHECK(DecodeLzss(stream.data(), streamSize, back.data(), size, progress) == kPackOk);
  FUZZ_CHECK(size == 0 || memcmp(back.data(), data, size) == 0);

  // The bytes in three entries, each by another method, in a PAR pack.
  const size_t cuts[4] = {0, size / 3, size / 2, size};
  const PackEntryChoice choices[3] = {kEntryAuto, kEntryLzss, kEntryZlib};
  const uint8_t names[3][2] = {{'a', 0}, {'b', 0}, {'c', 0}};
  PackPayload payloads[3];
  PackWriteEntry entries[3];
  for (int i = 0; i < 3; ++i) {
    FUZZ_CHECK(EncodePackEntry(data + cuts[i], cuts[i + 1] - cuts[i], choices[i], 1, &payloads[i]) ==
               kPackWriteOk);
    entries[i] = PackWriteEntry{names[i], 1, &payloads[i]};
  }
  uint64_t packSize = 0;
  FUZZ_CHECK(PackFileSize(entries, 3, &packSize) == kPackWriteOk);
  Bytes pack(packSize);
  FUZZ_CHECK(WritePack(PackPar, entries, 3, pack.data(), pack.size()) == kPackWriteOk);
  for (PackPayload& payload : payloads) FreePackPayload(&payload);

  const PackSource source = MemoryPackSource(pack.data(), pack.size());
  PackTable table;
  PackEntry read[3];
  FUZZ_CHECK(ReadPackHead(source, &table) == kPackOk && table.count == 3);
  table.entries = read;
  FUZZ_CHECK(ReadPackEntries(source, table) == kPackOk);
  for (int i = 0; i < 3; ++i) {
    PackEntrySize entrySize;
    FUZZ_CHECK(MeasurePackEntry(source, table.entries[i], &entrySize) == kPackOk);
    FUZZ_CHECK(entrySize.original == cuts[i + 1] - cuts[i] && entrySize.working == 0);
    Bytes out(entrySize.original);
    FUZZ_CHECK(DecodePackEntry(source, table.entries[i], PackBlock{out.data(), out.size()},
                               PackBlock{nullptr, 0}, nullptr, nullptr) == kPackOk);
    FUZZ_CHECK(out.empty() || memcmp(out.data(), data + cuts[i], out.size()) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int liveBefore = PlatformLiveAllocations();
  if ((data[0] & 1) != 0) {
    FuzzPicture(data[0], data + 1, size - 1);
  } else {
    FuzzPack(data + 1, size - 1);
  }
  FUZZ_CHECK(PlatformLiveAllocations() == liveBefore);
  return 0;
}
