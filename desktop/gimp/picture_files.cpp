/*
 * Turns picture files and packs into indexed layers, and an image's RGBA pixels back into a
 * picture file. Opening goes in stages, each of which can refuse: open, read, describe the header,
 * check that the pixel data is there, and only then does FillLayer take room and convert. A lone
 * picture keeps its own palette, while a pack's pictures are mapped to one shared palette and laid
 * out in rows. An export goes through one PictureExport in a fixed order: StartExport,
 * PutExportRows, FinishExport. The first two return nothing, so what goes wrong in them stays in
 * that state until FinishExport reports it. WriteFileBytes then puts the finished bytes on disk.
 */
#include "desktop/gimp/picture_files.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <new>

#include "cli/entry_names.h"
#include "desktop/gimp/plug_in_words.h"
#include "file_types/file_types.h"
#include "packs/pack_reader.h"
#include "packs/pack_table_vector.h"

const char* const kKeptPictureParasite = "dravello-picture";

namespace {

// The palette of a pack's image, which every picture's layer shares.
const uint8_t kPackColours[kPictureColourCount * 3] = {0,   0,   0,   85,  85, 85,  170, 170,
                                                       170, 255, 255, 255, 0,  255, 0};

// Where pictures of a pack are laid out: rows no wider than this (or than
// the widest picture), pictures this far apart.
const int kPackRowWidth = 640;
const int kPackGap = 8;

// sizeof counts the terminating null as well, which is no part of the signature, so the comparison
// in OpenPicture uses one byte less.
const char kPaintShopProSignature[] = "Paint Shop Pro Image File\n\x1a";

// These words are part of the text kept with an image: changing one makes records saved earlier
// unreadable to ParseKeptPicture.
const char* KindName(ImageKind kind) { return kind == Icon ? "pid" : kind == Sprite ? "psp" : "pgd"; }

// An open file, closed when it goes.
struct OpenFile {
  FILE* file = nullptr;
  ~OpenFile() {
    if (file != nullptr) fclose(file);
  }
};

// On failure the file may already be open; the caller's OpenFile closes it. *size is the length of
// a regular file and 0 for anything else, such as a pipe, whose length fstat does not tell.
bool OpenForReading(const char* path, OpenFile* open, uint64_t* size, std::string* reason) {
  open->file = fopen(path, "rb");
  struct stat status;
  if (open->file == nullptr || fstat(fileno(open->file), &status) != 0) {
    *reason = CannotReadWords(strerror(errno));
    return false;
  }
  // fopen can succeed on a directory when only reading is asked for, and the error would then come
  // at the first read. Testing here gives the user the proper words at once.
  if (S_ISDIR(status.st_mode)) {
    *reason = CannotReadWords(strerror(EISDIR));
    return false;
  }
  *size = S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
  return true;
}

// Reads the whole file, or as much as `limit` and one byte more, which
// tells that it is larger.
bool ReadAtMost(FILE* file, uint64_t limit, std::vector<uint8_t>* bytes, std::string* reason) {
  bytes->clear();
  uint8_t piece[65536];
  // The size is tested between pieces, so the result can pass the limit by up to one piece. With a
  // limit of 100,000 a large file stops at 131,072 bytes; the caller must compare the size with
  // the limit itself.
  while (bytes->size() <= limit) {
    const size_t got = fread(piece, 1, sizeof piece, file);
    bytes->insert(bytes->end(), piece, piece + got);
    // A short read means either the end of the file or an error; ferror below tells which.
    if (got < sizeof piece) break;
  }
  if (ferror(file)) {
    *reason = CannotReadWords(strerror(errno));
    return false;
  }
  return true;
}

// The room for a layer's pixels, or null.
uint8_t* NewPixels(uint64_t bytes) {
  // Where size_t is 32 bits the cast below would cut a larger count down and give too small a
  // buffer.
  if (bytes > SIZE_MAX) return nullptr;
  return new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
}

// Converts the picture `picture` describes into `layer`, with each of the
// core's indices (0-4) given the image's palette index `map` names;
// transparent pixels take alpha 0.
bool FillLayer(const PictureDescription& picture, const uint8_t* bytes, uint64_t size, const uint8_t* map,
               OpenedLayer* layer, std::string* reason) {
  layer->width = picture.width;
  layer->height = picture.height;
  layer->alpha = PictureHasTransparency(picture);
  layer->kept = KeptPicture{picture.kind, picture.depth, picture.masked};
  const uint64_t count = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
  // With alpha each pixel takes two bytes, index and alpha, hence twice the count.
  layer->pixels.reset(NewPixels(layer->alpha ? 2 * count : count));
  if (layer->pixels == nullptr) {
    *reason = OutOfMemoryWords();
    return false;
  }
  // With alpha the indices go into the second half and are spread over the
  // whole from the front: each pair is written at or before its index.
  uint8_t* indices = layer->pixels.get() + (layer->alpha ? count : 0);
  const PictureRows rows = {indices, static_cast<uint64_t>(picture.width), kRowsTopDown};
  const int converted =
      ConvertPicturePixels(picture, bytes, size, kDesktopInvertLevels, rows, nullptr, nullptr);
  if (converted != kPictureOk) {
    *reason = PictureFailureWords(converted);
    return false;
  }
  uint8_t* out = layer->pixels.get();
  // The loop must run forwards, and read the index before writing. With 4 pixels and alpha the
  // indices lie in bytes 4-7: pixel 0 is read from byte 4 and written to 0-1, pixel 3 is read from
  // byte 7 and written to 6-7. Going backwards, pixel 3 would overwrite byte 6 before pixel 2 was
  // read.
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t index = indices[i];
    if (layer->alpha) {
      out[2 * i] = map[index];
      out[2 * i + 1] = index == kTransparentIndex ? 0 : 255;
    } else {
      out[i] = map[index];
    }
  }
  return true;
}

// A pack read at offsets of its file.
uint64_t ReadPackAt(void* context, uint64_t offset, void* destination, uint64_t count) {
  FILE* file = static_cast<FILE*>(context);
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
  return fread(destination, 1, static_cast<size_t>(count), file);
}

// Lays the layers out in rows, each no wider than kPackRowWidth (or the
// widest picture), and sizes the image to hold them.
void LayOutLayers(OpenedImage* image) {
  int rowWidth = kPackRowWidth;
  for (const OpenedLayer& layer : image->layers)
    if (layer.width > rowWidth) rowWidth = layer.width;
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  image->width = 1;
  image->height = 1;
  for (OpenedLayer& layer : image->layers) {
    // Widths 400, 200 and 100 show the wrap: the second starts at 408 and ends at 608, within 640;
    // the third would start at 616 and end at 716, so it opens a new row, 8 pixels below the
    // tallest of the first.
    if (x > 0 && x + layer.width > rowWidth) {
      x = 0;
      y += rowHeight + kPackGap;
      rowHeight = 0;
    }
    layer.x = x;
    layer.y = y;
    if (x + layer.width > image->width) image->width = x + layer.width;
    if (y + layer.height > image->height) image->height = y + layer.height;
    if (layer.height > rowHeight) rowHeight = layer.height;
    x += layer.width + kPackGap;
  }
}

// Layers and messages are appended, so *image must come in with both empty. One bad entry does not
// stop the others: damaged ones get a message each, entries that are no pictures are gathered into
// a single one.
bool OpenPack(const char* path, const std::string& packName, OpenedImage* image, std::string* reason) {
  OpenFile open;
  uint64_t size = 0;
  if (!OpenForReading(path, &open, &size, reason)) return false;
  PackSource source = {open.file, size, ReadPackAt, nullptr};
  PackTable table = {PackFpk, 0, nullptr};
  std::vector<PackEntry> entries;
  int result = ReadPackTableInto(source, &table, &entries);
  if (result != kPackOk) {
    *reason = PackFailureWords(result);
    return false;
  }

  image->colourCount = 4;
  memcpy(image->colours, kPackColours, sizeof kPackColours);
  image->lonePicture = false;
  // The pack's indices for the core's: 1-bit pictures' white is the fourth grey.
  const uint8_t twoBitMap[kPictureColourCount] = {0, 1, 2, 3, 4};
  // A 1-bit picture's index 1 becomes 3, so that it shares the palette with 2-bit pictures, where
  // 1 is dark grey. The transparent index 4 stays as it is.
  const uint8_t oneBitMap[kPictureColourCount] = {0, 3, 3, 3, 4};
  std::string leftOut;
  int leftOutCount = 0;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> working;
  for (const PackEntry& entry : entries) {
    const std::string name = NameFromCodePage932(entry.name);
    PackEntrySize entrySize = {0, 0};
    result = MeasurePackEntry(source, entry, &entrySize);
    // Must come before the resizes below, since the size is the pack's own claim and would
    // otherwise decide how much memory is taken.
    if (result == kPackOk && entrySize.original > kLargestPictureFile) {
      // Larger than any picture: not one, and not decoded.
      leftOut += (leftOutCount++ > 0 ? ", " : "") + name;
      continue;
    }
    if (result == kPackOk) {
      bytes.resize(static_cast<size_t>(entrySize.original));
      working.resize(static_cast<size_t>(entrySize.working));
      result = DecodePackEntry(source, entry, PackBlock{bytes.data(), bytes.size()},
                               PackBlock{working.data(), working.size()}, nullptr, nullptr);
    }
    if (result != kPackOk) {
      image->messages.push_back(EntryProblemWords(packName, name, EntryFailureWords(result)));
      continue;
    }
    // The settings are looked up by the entry's name as stored in the pack; the converted name
    // serves for the layer and the messages.
    const PictureDescription picture = DescribePicture(bytes.data(), bytes.size(), bytes.size(),
                                                       kSizeOfWholeInput, PictureSettingsForName(entry.name));
    if (picture.result != kPictureOk) {
      leftOut += (leftOutCount++ > 0 ? ", " : "") + name;
      continue;
    }
    // Keeps a small entry whose header declares a huge picture from making FillLayer take room for
    // it.
    if (!PictureDataPresent(picture, bytes.size())) {
      image->messages.push_back(
          EntryProblemWords(packName, name, PictureDataMissingWords(picture, bytes.size())));
      continue;
    }
    OpenedLayer layer;
    layer.name = name;
    std::string failure;
    if (!FillLayer(picture, bytes.data(), bytes.size(), picture.depth == 1 ? oneBitMap : twoBitMap, &layer,
                   &failure)) {
      image->messages.push_back(EntryProblemWords(packName, name, failure));
      continue;
    }
    // The whole palette was copied above, so one layer with alpha only has to raise the count from
    // 4 to 5 to bring in the transparent colour.
    if (layer.alpha) image->colourCount = kPictureColourCount;
    image->layers.push_back(std::move(layer));
  }
  if (leftOutCount > 0) image->messages.push_back(EntriesLeftOutWords(packName, leftOut, leftOutCount));
  if (image->layers.empty()) {
    *reason = HoldsNoPicturesWords();
    return false;
  }
  LayOutLayers(image);
  return true;
}

bool OpenPicture(const char* path, ImageKind kind, OpenedImage* image, std::string* reason) {
  OpenFile open;
  uint64_t size = 0;
  std::vector<uint8_t> bytes;
  if (!OpenForReading(path, &open, &size, reason) ||
      !ReadAtMost(open.file, kLargestPictureFile, &bytes, reason))
    return false;
  // A larger file is no picture; a Paint Shop Pro image (which GIMP's own
  // loader takes by its signature) is no sprite.
  const bool paintShopPro =
      bytes.size() >= sizeof kPaintShopProSignature - 1 &&
      memcmp(bytes.data(), kPaintShopProSignature, sizeof kPaintShopProSignature - 1) == 0;
  if (bytes.size() > kLargestPictureFile || paintShopPro) {
    *reason = PictureFailureWords(kPictureNotRecognised);
    return false;
  }
  const PictureDescription picture =
      DescribePicture(bytes.data(), bytes.size(), bytes.size(), kSizeOfWholeInput,
                      DesktopPictureSettings(kind == Icon, kind == Sprite));
  if (picture.result != kPictureOk) {
    *reason = PictureFailureWords(picture.result);
    return false;
  }
  if (!PictureDataPresent(picture, bytes.size())) {
    *reason = PictureDataMissingWords(picture, bytes.size());
    return false;
  }
  image->width = picture.width;
  image->height = picture.height;
  image->lonePicture = true;
  image->colourCount = picture.usedEntries;
  // usedEntries must not exceed kPictureColourCount, which is all that colours has room for.
  for (int i = 0; i < picture.usedEntries; ++i) {
    image->colours[3 * i] = picture.palette[i].red;
    image->colours[3 * i + 1] = picture.palette[i].green;
    image->colours[3 * i + 2] = picture.palette[i].blue;
  }
  // Indices pass unchanged because the palette just copied is the picture's own, unlike in a pack.
  const uint8_t sameIndices[kPictureColourCount] = {0, 1, 2, 3, 4};
  OpenedLayer layer;
  if (!FillLayer(picture, bytes.data(), bytes.size(), sameIndices, &layer, reason)) return false;
  layer.x = 0;
  layer.y = 0;
  image->layers.push_back(std::move(layer));
  return true;
}

}  // namespace

std::string KeptPictureText(const KeptPicture& kept) {
  return std::string(KindName(kept.kind)) + " depth=" + std::to_string(kept.depth) +
         " mask=" + (kept.masked ? "1" : "0");
}

// Builds the text of each possible record and compares it whole, so writing and reading cannot
// drift apart: "pgd depth=3 mask=0" matches none and is refused. The text may end with a null or
// just at `size`. A new kind or depth has to be added to these loops.
bool ParseKeptPicture(const char* text, size_t size, KeptPicture* kept) {
  const std::string record(text, strnlen(text, size));
  for (ImageKind kind : {Pgd, Icon, Sprite}) {
    for (int depth = 1; depth <= 2; ++depth) {
      for (bool masked : {false, true}) {
        const KeptPicture candidate = {kind, depth, masked};
        if (record == KeptPictureText(candidate)) {
          *kept = candidate;
          return true;
        }
      }
    }
  }
  return false;
}

bool OpenPictureFile(const char* path, ImageKind kind, OpenedImage* image, std::string* reason) {
  // Growing the byte buffer can throw; the exception ends here as an ordinary refusal, and the
  // file is closed on the way out.
  try {
    return OpenPicture(path, kind, image, reason);
  } catch (const std::bad_alloc&) {
    *reason = OutOfMemoryWords();
    return false;
  }
}

bool OpenPackFile(const char* path, const std::string& packName, OpenedImage* image, std::string* reason) {
  try {
    return OpenPack(path, packName, image, reason);
  } catch (const std::bad_alloc&) {
    *reason = OutOfMemoryWords();
    return false;
  }
}

void StartExport(int width, int height, const ExportChoices& choices, const KeptPicture* kept,
                 PictureExport* picture) {
  const bool keptPgd = kept != nullptr && kept->kind == Pgd;
  int depth = 2;
  // A depth chosen by the user wins, then that of a PGD the image was opened from, then 2. The
  // depth of a kept icon or sprite is not taken over.
  if (choices.kind == Pgd) depth = choices.depth != 0 ? choices.depth : keptPgd ? kept->depth : 2;
  MaskChoice mask = choices.kind == Pgd ? choices.mask : kMaskAuto;
  // Requires depth 2: turning the mask on at depth 1 would set maskWithoutDepth and refuse an
  // export for a mask the user never asked for.
  if (mask == kMaskAuto && depth == 2 && keptPgd && kept->masked) mask = kMaskOn;
  picture->choices =
      EncodeChoices{choices.kind, depth, mask, choices.pad, choices.strict, kDesktopInvertLevels};
  picture->maskWithoutDepth = depth == 1 && mask == kMaskOn;
  picture->levels.width = 0;
  picture->levels.height = 0;
  try {
    StartLevels(width, height, &picture->levels);
  } catch (const std::bad_alloc&) {
    // FinishExport tells: the levels hold no pixels.
    picture->levels.levels.clear();
  }
}

// `rgba` points at the first row handed over, not at the image's first: with firstRow 64, the row
// 5 strides in becomes image row 69.
void PutExportRows(const uint8_t* rgba, uint64_t stride, int firstRow, int rowCount, PictureExport* picture) {
  ArtworkLevels& levels = picture->levels;
  // Without room for all pixels the rows are dropped; FinishExport makes the same test and tells
  // the user.
  if (levels.levels.size() != static_cast<size_t>(levels.width) * static_cast<size_t>(levels.height)) return;
  const LevelRules rules = LevelRulesOf(picture->choices);
  for (int row = 0; row < rowCount; ++row)
    PutRgbaPixels(rgba + row * stride, levels.width, firstRow + row, 0, 1, rules, &levels);
}

bool FinishExport(PictureExport* picture, const std::string& name, std::vector<uint8_t>* file,
                  std::string* reason, std::vector<std::string>* notices) {
  ArtworkLevels& levels = picture->levels;
  if (levels.levels.size() != static_cast<size_t>(levels.width) * static_cast<size_t>(levels.height)) {
    *reason = OutOfMemoryWords();
    return false;
  }
  if (picture->maskWithoutDepth) {
    *reason = MaskNeedsTwoBitsWords();
    return false;
  }
  try {
    // Has to follow the last PutExportRows and precede the encoding. The notices come after it,
    // once the encoding has succeeded, so a refused export gives a reason and no notices.
    FinishLevels(&levels);
    ArtworkEncoding encoding;
    if (!EncodeArtworkLevels(&levels, picture->choices, file, &encoding)) {
      *reason = ArtworkRefusalWords(encoding, levels);
      return false;
    }
    for (const std::string& notice :
         {NotGreyNoticeWords(name, levels), MergedGreysWords(name, levels), OffLevelGreysWords(name, levels)})
      if (!notice.empty()) notices->push_back(notice);
  } catch (const std::bad_alloc&) {
    *reason = OutOfMemoryWords();
    return false;
  }
  return true;
}

// Opening with "wb" empties an existing file at once, so its old content is lost even if the
// writing then fails.
bool WriteFileBytes(const char* path, const std::vector<uint8_t>& bytes, std::string* reason) {
  FILE* file = fopen(path, "wb");
  bool written = file != nullptr && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int error = errno;
  // fwrite may only have filled a buffer, so a full disk can show first when fclose flushes it.
  if (file != nullptr && fclose(file) != 0) written = false;
  if (!written) {
    *reason = CannotWriteWords(path, strerror(error != 0 ? error : errno));
    // Only a file that was opened is removed; one that could not be opened is left as it was.
    if (file != nullptr) remove(path);
  }
  return written;
}
