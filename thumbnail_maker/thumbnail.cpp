#include "thumbnail_maker/thumbnail.h"

#include <string.h>

#include "platform/platform.h"
#include "thumbnail_maker/scale_pixels.h"

namespace {

// Enough of the input's head to tell a pack from a picture and to check the
// start of a pack's table.
const uint64_t kHeadBytes = 2048;

// The most bytes a picture within kThumbnailMostPixels takes: a masked
// 2-bit PGD, 3/8 of a byte a pixel, after its header.
const uint64_t kLargestPictureBytes = kPgdHeaderSize + kThumbnailMostPixels * 3 / 8;

// The thumbnail of the recognised `picture` the `size` bytes at `bytes`
// hold, before any enlargement: the picture at its own size when it fits
// the square, else reduced to fit.
int ThumbnailOfPicture(const PictureDescription& picture, const uint8_t* bytes, uint64_t size, int side,
                       PixelByteOrder order, Thumbnail* thumbnail) {
  const uint64_t pixelCount = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
  if (pixelCount > kThumbnailMostPixels) return kThumbnailTooLarge;
  uint8_t* colours = PlatformAllocBuffer(4 * pixelCount);
  if (colours == nullptr) return kThumbnailOutOfMemory;
  const PixelRows rows = {colours, 4 * static_cast<uint64_t>(picture.width), kRowsTopDown, order};
  const int converted = ConvertPictureColours(picture, bytes, size, kDesktopInvertLevels,
                                              PictureColoursOf(picture, true), rows, nullptr, nullptr);
  if (converted != kPictureOk) {
    PlatformFreeBuffer(colours);
    return kThumbnailNoPicture;
  }
  int width = 0;
  int height = 0;
  ThumbnailSize(picture.width, picture.height, side, &width, &height);
  uint8_t* pixels = colours;
  if (width < picture.width || height < picture.height) {
    pixels = PlatformAllocBuffer(4 * static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
    if (pixels == nullptr) {
      PlatformFreeBuffer(colours);
      return kThumbnailOutOfMemory;
    }
    ReducePixels(colours, picture.width, picture.height, pixels, width, height);
    PlatformFreeBuffer(colours);
  } else {
    width = picture.width;
    height = picture.height;
  }
  thumbnail->width = width;
  thumbnail->height = height;
  thumbnail->pixels = pixels;
  return kThumbnailOk;
}

// What a picture's description says for a thumbnail, kThumbnailOk when it
// can be made.
int DescriptionResult(const PictureDescription& picture) {
  switch (picture.result) {
    case kPictureOk:
      return static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height) >
                     kThumbnailMostPixels
                 ? kThumbnailTooLarge
                 : kThumbnailOk;
    case kPictureSizeMismatch:
      return kThumbnailDamaged;
    case kPictureEmpty:
      return kThumbnailNoPicture;
    default:
      return kThumbnailNotRecognised;
  }
}

// A loose picture: recognised from its head and true size, then read as
// far as its pixel data go (a PGD may be followed by bytes of no use).
int ThumbnailOfFile(const PackSource& source, const uint8_t* head, uint64_t headSize, const char* name,
                    int side, PixelByteOrder order, Thumbnail* thumbnail) {
  const PictureDescription picture =
      DescribePicture(head, headSize, source.size, kSizeOfWholeInput, PictureSettingsForName(name));
  const int described = DescriptionResult(picture);
  if (described != kThumbnailOk) return described;
  const uint64_t wanted = picture.dataOffset + picture.dataSize;
  const uint64_t size = wanted < source.size ? wanted : source.size;
  uint8_t* bytes = PlatformAllocBuffer(size);
  if (bytes == nullptr) return kThumbnailOutOfMemory;
  int result = kThumbnailCannotRead;
  if (source.read(source.context, 0, bytes, size) == size)
    result = ThumbnailOfPicture(picture, bytes, size, side, order, thumbnail);
  PlatformFreeBuffer(bytes);
  return result;
}

int PackReadResult(int result) {
  if (result == kPackOutOfMemory) return kThumbnailOutOfMemory;
  if (result == kPackCannotRead) return kThumbnailCannotRead;
  return kThumbnailDamaged;
}

// The thumbnail of one entry, or kThumbnailNotRecognised when it is no
// picture. Entries too large to be a picture of a thumbnail's size are not
// decoded. A stored entry of a pack in memory is read where it lies.
int ThumbnailOfEntry(const PackSource& source, const PackEntry& entry, int side, PixelByteOrder order,
                     Thumbnail* thumbnail) {
  PackEntrySize size;
  const int measured = MeasurePackEntry(source, entry, &size);
  if (measured != kPackOk) return PackReadResult(measured);
  if (size.original == 0 || size.original > kLargestPictureBytes) return kThumbnailNotRecognised;
  const uint8_t* bytes = StoredPackBytes(source, entry);
  uint8_t* decoded = nullptr;
  if (bytes == nullptr) {
    decoded = PlatformAllocBuffer(size.original + size.working);
    if (decoded == nullptr) return kThumbnailOutOfMemory;
    const PackBlock out = {decoded, size.original};
    const PackBlock working = {decoded + size.original, size.working};
    const int result = DecodePackEntry(source, entry, out, working, nullptr, nullptr);
    if (result != kPackOk) {
      PlatformFreeBuffer(decoded);
      return PackReadResult(result);
    }
    bytes = decoded;
  }
  const PictureDescription picture = DescribePicture(bytes, size.original, size.original, kSizeOfWholeInput,
                                                     PictureSettingsForName(entry.name));
  int result = DescriptionResult(picture);
  if (result == kThumbnailOk)
    result = ThumbnailOfPicture(picture, bytes, size.original, side, order, thumbnail);
  PlatformFreeBuffer(decoded);
  return result;
}

// A pack: its first picture. A damaged entry is passed over, and counts only
// when no picture follows it; running out of memory or bytes ends the search.
int ThumbnailOfPack(const PackSource& source, int side, PixelByteOrder order, Thumbnail* thumbnail) {
  PackTable table;
  int read = ReadPackHead(source, &table);
  if (read != kPackOk) return PackReadResult(read);
  if (table.count == 0) return kThumbnailNoPicture;
  table.entries = reinterpret_cast<PackEntry*>(PlatformAllocBuffer(PackEntriesSize(table)));
  if (table.entries == nullptr) return kThumbnailOutOfMemory;
  read = ReadPackEntries(source, table);
  int result = read == kPackOk ? kThumbnailNoPicture : PackReadResult(read);
  for (uint32_t i = 0; read == kPackOk && i < table.count; ++i) {
    const int made = ThumbnailOfEntry(source, table.entries[i], side, order, thumbnail);
    if (made == kThumbnailOk || made == kThumbnailOutOfMemory || made == kThumbnailCannotRead) {
      result = made;
      break;
    }
    if (made != kThumbnailNotRecognised) result = made;
  }
  PlatformFreeBuffer(reinterpret_cast<uint8_t*>(table.entries));
  return result;
}

}  // namespace

void ThumbnailSize(int width, int height, int side, int* thumbnailWidth, int* thumbnailHeight) {
  if (width <= side && height <= side) {
    const int factor = side / width < side / height ? side / width : side / height;
    *thumbnailWidth = width * factor;
    *thumbnailHeight = height * factor;
    return;
  }
  // The longer side becomes `side`, the other in proportion, at least 1.
  const uint64_t longer = width > height ? width : height;
  const uint64_t w = (static_cast<uint64_t>(width) * side + longer / 2) / longer;
  const uint64_t h = (static_cast<uint64_t>(height) * side + longer / 2) / longer;
  *thumbnailWidth = w > 0 ? static_cast<int>(w) : 1;
  *thumbnailHeight = h > 0 ? static_cast<int>(h) : 1;
}

int MakeUnenlargedThumbnail(const PackSource& source, const char* name, int side, PixelByteOrder order,
                            Thumbnail* thumbnail, int* factor) {
  memset(thumbnail, 0, sizeof *thumbnail);
  *factor = 1;
  if (side < 1 || side > kThumbnailLargestSide) return kThumbnailBadSide;
  uint8_t head[kHeadBytes];
  const uint64_t headSize = source.size < kHeadBytes ? source.size : kHeadBytes;
  if (headSize > 0 && source.read(source.context, 0, head, headSize) != headSize) return kThumbnailCannotRead;
  const int result = StartsWithPackMagic(head, headSize)
                         ? ThumbnailOfPack(source, side, order, thumbnail)
                         : ThumbnailOfFile(source, head, headSize, name, side, order, thumbnail);
  if (result != kThumbnailOk) return result;
  int width = 0;
  int height = 0;
  ThumbnailSize(thumbnail->width, thumbnail->height, side, &width, &height);
  *factor = width / thumbnail->width;
  return kThumbnailOk;
}

int MakeThumbnail(const PackSource& source, const char* name, int side, PixelByteOrder order,
                  Thumbnail* thumbnail) {
  int factor = 1;
  const int result = MakeUnenlargedThumbnail(source, name, side, order, thumbnail, &factor);
  if (result != kThumbnailOk || factor == 1) return result;
  const uint64_t width = static_cast<uint64_t>(thumbnail->width) * factor;
  const uint64_t height = static_cast<uint64_t>(thumbnail->height) * factor;
  uint8_t* pixels = PlatformAllocBuffer(4 * width * height);
  if (pixels == nullptr) {
    FreeThumbnail(thumbnail);
    return kThumbnailOutOfMemory;
  }
  EnlargePixels(thumbnail->pixels, thumbnail->width, thumbnail->height, factor, pixels);
  PlatformFreeBuffer(thumbnail->pixels);
  thumbnail->width = static_cast<int>(width);
  thumbnail->height = static_cast<int>(height);
  thumbnail->pixels = pixels;
  return kThumbnailOk;
}

void FreeThumbnail(Thumbnail* thumbnail) {
  PlatformFreeBuffer(thumbnail->pixels);
  memset(thumbnail, 0, sizeof *thumbnail);
}
