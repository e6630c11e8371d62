#include "thumbnail_maker/thumbnail.h"

#include <string.h>

#include "packs/pack_progress.h"
#include "platform/platform.h"
#include "thumbnail_maker/scale_pixels.h"

namespace {

// Enough of the input's head to tell a pack from a picture and to check the
// start of a pack's table.
const uint64_t kHeadBytes = 2048;

// The most bytes a picture within kThumbnailMostPixels takes: a masked
// 2-bit PGD, 3/8 of a byte a pixel, after its header.
const uint64_t kLargestPictureBytes = kPgdHeaderSize + kThumbnailMostPixels * 3 / 8;

// The most stored bytes a compressed entry of `original` bytes is read from:
// twice its size and a few blocks' heads. LZSS takes at most 9 bytes for 8,
// and deflate as any encoder writes it (literals of up to 15 bits, stored
// blocks) less than twice; what a stream holds past its end is never read.
uint64_t LongestStream(uint64_t original) { return 2 * original + 4096; }

// The entries a pack's first picture is looked for among: far more than the
// handheld's 2 MB of storage holds (a record takes 24 bytes).
const uint32_t kMostEntries = 65536;

// What the search through a pack's entries may read and decode altogether:
// twice the pack's bytes (the entries of a pack do not overlap, so a pack
// that is not made to waste time never comes near), and one picture more.
uint64_t SearchBudget(uint64_t packSize) { return 2 * packSize + 3 * LongestStream(kLargestPictureBytes); }

// Whether the recognised `picture`, in an input of `inputSize` bytes, gets a
// thumbnail: kThumbnailOk, or why not.
int PictureResult(const PictureDescription& picture, uint64_t inputSize) {
  switch (picture.result) {
    case kPictureOk:
      if (static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height) > kThumbnailMostPixels)
        return kThumbnailTooLarge;
      // Most of its pixel data missing: a header that claims room its bytes
      // do not justify.
      return PictureDataPresent(picture, inputSize) ? kThumbnailOk : kThumbnailDamaged;
    case kPictureSizeMismatch:
      return kThumbnailDamaged;
    case kPictureEmpty:
      return kThumbnailNoPicture;
    default:
      return kThumbnailNotRecognised;
  }
}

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

// A loose picture (or a stored entry, which is one): recognised from its
// head and true size, then read as far as its pixel data go (a PGD may be
// followed by bytes of no use), where it lies when the source is in memory.
// `*read` counts the bytes read.
int ThumbnailOfFile(const PackSource& source, const uint8_t* head, uint64_t headSize, const char* name,
                    int side, PixelByteOrder order, Thumbnail* thumbnail, uint64_t* read) {
  const PictureDescription picture =
      DescribePicture(head, headSize, source.size, kSizeOfWholeInput, PictureSettingsForName(name));
  const int described = PictureResult(picture, source.size);
  if (described != kThumbnailOk) return described;
  const uint64_t wanted = picture.dataOffset + picture.dataSize;
  const uint64_t size = wanted < source.size ? wanted : source.size;
  if (source.bytes != nullptr) return ThumbnailOfPicture(picture, source.bytes, size, side, order, thumbnail);
  uint8_t* bytes = PlatformAllocBuffer(size);
  if (bytes == nullptr) return kThumbnailOutOfMemory;
  int result = kThumbnailCannotRead;
  *read += size;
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

// A stored entry's bytes as a source of their own.
struct EntryWindow {
  const PackSource* pack;
  uint64_t offset;
};

uint64_t ReadWindow(void* context, uint64_t offset, void* destination, uint64_t count) {
  const EntryWindow& window = *static_cast<const EntryWindow*>(context);
  return window.pack->read(window.pack->context, window.offset + offset, destination, count);
}

// A stored entry, read as the loose file it is: its head, then its picture's
// bytes alone, and nothing of an entry that is no picture.
int ThumbnailOfStoredEntry(const PackSource& source, const PackEntry& entry, int side, PixelByteOrder order,
                           Thumbnail* thumbnail, uint64_t* read) {
  EntryWindow window = {&source, entry.offset};
  const PackSource bytes = {&window, entry.storedSize, ReadWindow,
                            source.bytes != nullptr ? source.bytes + entry.offset : nullptr};
  uint8_t head[kHeadBytes];
  const uint64_t headSize = bytes.size < kHeadBytes ? bytes.size : kHeadBytes;
  if (bytes.bytes == nullptr) {
    *read += headSize;
    if (bytes.read(bytes.context, 0, head, headSize) != headSize) return kThumbnailCannotRead;
  }
  return ThumbnailOfFile(bytes, bytes.bytes != nullptr ? bytes.bytes : head, headSize, entry.name, side,
                         order, thumbnail, read);
}

// The decoding of a compressed entry, stopped as soon as its head shows that
// it is no picture for a thumbnail.
struct EntryHead {
  const uint8_t* decoded;
  uint64_t original;
  PictureSettings settings;
  uint64_t done;  // bytes decoded so far
  int result;     // kThumbnailOk until the head says otherwise
  bool checked;
};

int CheckEntryHead(uint64_t done, uint64_t, void* context) {
  EntryHead& head = *static_cast<EntryHead*>(context);
  head.done = done;
  if (done == 0 || head.checked) return 0;
  head.checked = true;
  const PictureDescription picture =
      DescribePicture(head.decoded, done, head.original, kSizeOfWholeInput, head.settings);
  head.result = PictureResult(picture, head.original);
  return head.result == kThumbnailOk ? 0 : 1;
}

// Bytes of a stream enough for its head: the decoder tells its progress
// every kPackProgressStep bytes of output, and no stream takes more than
// LongestStream of them for that much.
const uint64_t kHeadStream = LongestStream(kPackProgressStep);

// Decodes `entry` into `decoded` (room for its `original` bytes, then for
// its stored bytes when the source is not in memory), stopping at its head
// when that is no picture. The pack's result; *head says what the head was.
int DecodeEntry(const PackSource& source, const PackEntry& entry, uint64_t original, uint64_t working,
                uint8_t* decoded, EntryHead* head, uint64_t* read) {
  *head = EntryHead{decoded, original, PictureSettingsForName(entry.name), 0, kThumbnailOk, false};
  const PackBlock out = {decoded, original};
  const PackBlock room = {decoded + original, working == 0 ? 0 : entry.storedSize};
  const int result = DecodePackEntry(source, entry, out, room, CheckEntryHead, head);
  *read += room.size + head->done;
  return result;
}

// A compressed entry: decoded into room of its declared size (at most the
// largest picture's), from no more of its stored bytes than that size can
// take. A long one is decoded first from its head's bytes alone, which is
// all that an entry that is no picture costs. `*read` counts the stored
// bytes read and the bytes decoded.
int ThumbnailOfCompressedEntry(const PackSource& source, const PackEntry& stored, const PackEntrySize& size,
                               int side, PixelByteOrder order, Thumbnail* thumbnail, uint64_t* read) {
  PackEntry entry = stored;
  if (entry.storedSize > LongestStream(size.original)) {
    // A PVA block's checks cover all its bytes; a stream whose end lies
    // further than it can is damaged anyway, and the bytes after it unread.
    if (entry.method == PackPvaBlock) return kThumbnailDamaged;
    entry.storedSize = LongestStream(size.original);
  }
  uint8_t* decoded = PlatformAllocBuffer(size.original + (size.working == 0 ? 0 : entry.storedSize));
  if (decoded == nullptr) return kThumbnailOutOfMemory;
  EntryHead head;
  int result = kPackOk;
  if (entry.method != PackPvaBlock && entry.storedSize > kHeadStream) {
    PackEntry first = entry;
    first.storedSize = kHeadStream;
    result = DecodeEntry(source, first, size.original, size.working, decoded, &head, read);
    // A stream that gives no head from so many bytes is damaged; one whose
    // head is a picture's is decoded again from its start, whole.
    if (head.checked && head.result == kThumbnailOk && result != kPackOk)
      result = DecodeEntry(source, entry, size.original, size.working, decoded, &head, read);
  } else {
    result = DecodeEntry(source, entry, size.original, size.working, decoded, &head, read);
  }
  if (result == kPackStopped) {
    result = head.result;
  } else if (result != kPackOk) {
    result = PackReadResult(result);
  } else {
    const PictureDescription picture = DescribePicture(decoded, size.original, size.original,
                                                       kSizeOfWholeInput, PictureSettingsForName(entry.name));
    result = PictureResult(picture, size.original);
    if (result == kThumbnailOk)
      result = ThumbnailOfPicture(picture, decoded, size.original, side, order, thumbnail);
  }
  PlatformFreeBuffer(decoded);
  return result;
}

// The thumbnail of one entry, or kThumbnailNotRecognised when it is no
// picture. Entries too large to be a picture of a thumbnail's size are not
// decoded. `*read` counts what it read and decoded.
int ThumbnailOfEntry(const PackSource& source, const PackEntry& entry, int side, PixelByteOrder order,
                     Thumbnail* thumbnail, uint64_t* read) {
  PackEntrySize size;
  const int measured = MeasurePackEntry(source, entry, &size);
  if (measured != kPackOk) return PackReadResult(measured);
  if (size.original == 0 || size.original > kLargestPictureBytes) return kThumbnailNotRecognised;
  if (entry.method == PackStored) return ThumbnailOfStoredEntry(source, entry, side, order, thumbnail, read);
  return ThumbnailOfCompressedEntry(source, entry, size, side, order, thumbnail, read);
}

// A pack: its first picture. A damaged entry is passed over, and counts only
// when no picture follows it; running out of memory or bytes ends the
// search, and so does a search that has read and decoded more than the
// pack's bytes justify (each entry is read once, but a made-up table can
// name the same bytes many times).
int ThumbnailOfPack(const PackSource& source, int side, PixelByteOrder order, Thumbnail* thumbnail) {
  PackTable table;
  int read = ReadPackHead(source, &table);
  if (read != kPackOk) return PackReadResult(read);
  if (table.count == 0) return kThumbnailNoPicture;
  // The first entries alone: their room stays small whatever the count a
  // table declares in a file that is mostly holes.
  if (table.count > kMostEntries) table.count = kMostEntries;
  table.entries = reinterpret_cast<PackEntry*>(PlatformAllocBuffer(PackEntriesSize(table)));
  if (table.entries == nullptr) return kThumbnailOutOfMemory;
  read = ReadPackEntries(source, table);
  int result = read == kPackOk ? kThumbnailNoPicture : PackReadResult(read);
  const uint64_t budget = SearchBudget(source.size);
  uint64_t spent = 0;
  for (uint32_t i = 0; read == kPackOk && i < table.count; ++i) {
    if (spent > budget) {
      // No pack made to be read gets here: its entries are damaged.
      if (result == kThumbnailNoPicture) result = kThumbnailDamaged;
      break;
    }
    const int made = ThumbnailOfEntry(source, table.entries[i], side, order, thumbnail, &spent);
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
  uint64_t read = 0;
  if (headSize > 0 && source.read(source.context, 0, head, headSize) != headSize) return kThumbnailCannotRead;
  const int result = StartsWithPackMagic(head, headSize)
                         ? ThumbnailOfPack(source, side, order, thumbnail)
                         : ThumbnailOfFile(source, head, headSize, name, side, order, thumbnail, &read);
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
