/*
 * Turns a path into pictures ready to show, and such pictures into screen pixels, PNG data and
 * file names. OpenPictureFile reads the file's head and sends it down the pack or the
 * loose-picture path; both fill a ShownPicture through Recognise, and its description and bytes
 * later feed the two converters. A failure of the whole file goes into the OpenedFile, that of a
 * single entry into its picture, so one bad entry does not spoil a pack. The descriptor serves all
 * reads by offset and is closed once the chosen path has returned; the results do not depend on
 * it.
 */
#include "desktop/viewer/opened_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/decode_picture.h"
#include "cli/entry_names.h"
#include "cli/messages.h"
#include "cli/output_names.h"
#include "desktop/viewer/viewer_words.h"
#include "file_types/file_types.h"
#include "packs/pack_table_vector.h"
#include "png/png_file.h"

namespace {

// How much of a file or stored entry is read before it is recognised.
const uint64_t kHeadBytes = 2048;

// An open file the pack reader reads from, by offset.
struct FileSource {
  int descriptor;
};

// The pack reader's read callback, used for loose files too. pread may deliver less than asked
// (1500 of 2048 bytes, say), so it goes on until the count is reached, the file ends or an error
// comes. Failure shows only as a smaller return value, which callers must compare with their
// count.
uint64_t ReadAt(void* context, uint64_t offset, void* destination, uint64_t count) {
  const int descriptor = static_cast<FileSource*>(context)->descriptor;
  uint64_t done = 0;
  while (done < count) {
    const ssize_t got = pread(descriptor, static_cast<uint8_t*>(destination) + done, count - done,
                              static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<uint64_t>(got);
  }
  return done;
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Room of the C library, freed with free(), or null.
uint8_t* Room(uint64_t size) {
  if (size > SIZE_MAX) return nullptr;
  // malloc(0) may return null, which the caller would take for lack of memory.
  return static_cast<uint8_t*>(malloc(size == 0 ? 1 : static_cast<size_t>(size)));
}

// Recognises `bytes`, the whole input, as `picture` asks, checking that its
// pixel data are there; the description goes into the picture, the failure
// too. False when it is no picture at all.
bool Recognise(const uint8_t* head, uint64_t headSize, uint64_t trueSize, const ViewerSettings& settings,
               const char* name, ShownPicture* picture) {
  // There are three outcomes: false for no picture, true with a failure for a damaged or refused
  // one, and true with an empty failure. A caller must therefore look at picture->failure even
  // after true. `head` may be only the start of the input; trueSize tells how much there is.
  picture->description =
      DescribePicture(head, headSize, trueSize, kSizeOfWholeInput, RecognitionFor(settings, name));
  const int result = picture->description.result;
  if (result == kPictureNotRecognised) return false;
  if (result != kPictureOk)
    picture->failure = PictureFailure(result);
  else if (!PictureDataPresent(picture->description, trueSize))
    picture->failure = DamagedPicture();
  return true;
}

// The kind is still kOpenedFailed from OpenPictureFile, so the early returns need only give a
// reason; it changes once the bytes have been read in full.
void OpenLoosePicture(int descriptor, uint64_t size, const uint8_t* head, uint64_t headSize,
                      const ViewerSettings& settings, OpenedFile* opened) {
  ShownPicture picture;
  picture.name = BaseNameOf(opened->path);
  picture.outputName = picture.name;
  if (size > kLargestPictureFile ||
      !Recognise(head, headSize, size, settings, picture.name.c_str(), &picture)) {
    opened->failure = PictureFailure(kPictureNotRecognised);
    return;
  }
  if (!picture.failure.empty()) {
    opened->failure = picture.failure;
    return;
  }
  picture.bytes.resize(static_cast<size_t>(size));
  FileSource source = {descriptor};
  // Reads from offset 0 again, head included. The comparison also catches a file that has shrunk
  // since its size was taken.
  if (ReadAt(&source, 0, picture.bytes.data(), size) != size) {
    opened->failure = CannotRead(strerror(errno == 0 ? EIO : errno));
    return;
  }
  opened->kind = kOpenedPicture;
  opened->pictures.push_back(std::move(picture));
}

// One entry: a picture (shown or failed) into the pack's list, or counted
// among the other entries.
void OpenPackEntry(const PackSource& source, const PackEntry& entry, const ViewerSettings& settings,
                   OpenedFile* opened) {
  ShownPicture picture;
  picture.name = NameFromCodePage932(entry.name);
  char safe[kSafeNameBytes];
  SafeEntryName(entry.name, safe);
  picture.outputName = safe;
  PackEntrySize size;
  int result = MeasurePackEntry(source, entry, &size);
  if (result != kPackOk) {
    // An entry that cannot be measured stays in the list with its reason, instead of counting
    // among the others.
    picture.failure = EntryFailure(result);
    opened->pictures.push_back(std::move(picture));
    return;
  }
  // No picture is larger than the largest picture file, nor does any
  // packer store one in much more (LZSS at worst adds a flag bit a byte):
  // such an entry is something else, and is not decoded at all.
  if (size.original > kLargestPictureFile || entry.storedSize > kLargestPictureFile / 8 * 9 + kHeadBytes) {
    ++opened->otherEntries;
    return;
  }
  // The read goes straight to entry.offset, so this path is for PackStored entries alone: a packed
  // entry must be decoded before its head can be recognised.
  if (StoredPackBytes(source, entry) == nullptr && entry.method == PackStored) {
    // A stored entry is recognised from its head before the rest is read.
    uint8_t head[kHeadBytes];
    const uint64_t headSize = size.original < kHeadBytes ? size.original : kHeadBytes;
    if (source.read(source.context, entry.offset, head, headSize) != headSize) {
      picture.failure = EntryFailure(kPackCannotRead);
      opened->pictures.push_back(std::move(picture));
      return;
    }
    if (!Recognise(head, headSize, size.original, settings, entry.name, &picture)) {
      ++opened->otherEntries;
      return;
    }
    // A damaged picture is listed without its bytes. If the read below falls short, the bytes
    // already have their full length but not their full content, so the failure must be checked
    // before they are used.
    if (picture.failure.empty()) {
      picture.bytes.resize(static_cast<size_t>(size.original));
      if (source.read(source.context, entry.offset, picture.bytes.data(), size.original) != size.original)
        picture.failure = EntryFailure(kPackCannotRead);
    }
    opened->pictures.push_back(std::move(picture));
    return;
  }
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> working;
  // Both sizes come from MeasurePackEntry, which is why the measuring has to come before the
  // decoding.
  bytes.resize(static_cast<size_t>(size.original));
  working.resize(static_cast<size_t>(size.working));
  result = DecodePackEntry(source, entry, PackBlock{bytes.data(), size.original},
                           PackBlock{working.data(), size.working}, nullptr, nullptr);
  if (result != kPackOk) {
    picture.failure = EntryFailure(result);
    opened->pictures.push_back(std::move(picture));
    return;
  }
  if (!Recognise(bytes.data(), bytes.size(), bytes.size(), settings, entry.name, &picture)) {
    ++opened->otherEntries;
    return;
  }
  if (picture.failure.empty()) picture.bytes = std::move(bytes);
  opened->pictures.push_back(std::move(picture));
}

void OpenPack(int descriptor, uint64_t size, OpenedFile* opened, const ViewerSettings& settings) {
  // `source` points at this local, so it must not be kept beyond this call.
  FileSource file = {descriptor};
  const PackSource source = {&file, size, ReadAt, nullptr};
  PackTable table;
  std::vector<PackEntry> entries;
  const int result = ReadPackTableInto(source, &table, &entries);
  if (result != kPackOk) {
    opened->failure = PackFailure(result);
    return;
  }
  opened->kind = kOpenedPack;
  opened->packKind = table.kind;
  opened->entryCount = table.count;
  for (const PackEntry& entry : entries) OpenPackEntry(source, entry, settings, opened);
  // Entries that failed are in the list too, so a pack whose every picture is damaged still opens
  // as a pack; only one with nothing but other entries ends here.
  if (opened->pictures.empty()) {
    opened->kind = kOpenedFailed;
    opened->failure = HoldsNoPictures();
  }
}

}  // namespace

ViewerSettings DefaultViewerSettings() {
  // In the order of the fields: icons and sprites off, the checkerboard on, transparent PNG off.
  return ViewerSettings{kDesktopInvertLevels, kDefaultTransparentColor, false, false, true, false};
}

PictureSettings RecognitionFor(const ViewerSettings& settings, const char* name) {
  PictureSettings recognition = PictureSettingsForName(name);
  recognition.transparentColor = settings.transparentColor;
  // The preferences can only add icon and sprite support: what the name already asks for stays on
  // even when the preference is off. The transparent colour, by contrast, is replaced outright.
  recognition.iconSupport = recognition.iconSupport || settings.icons;
  recognition.spriteSupport = recognition.spriteSupport || settings.sprites;
  return recognition;
}

bool MakePicturePixels(const ShownPicture& picture, const ViewerSettings& settings, PicturePixels* pixels,
                       std::string* failure) {
  const PictureDescription& description = picture.description;
  // Widened before multiplying, so that large dimensions do not overflow an int. A 100 x 50
  // picture has a stride of 400 and takes 20000 bytes.
  const uint64_t stride = 4 * static_cast<uint64_t>(description.width);
  const uint64_t size = stride * static_cast<uint64_t>(description.height);
  uint8_t* room = Room(size);
  if (room == nullptr) {
    *failure = kOutOfMemory;
    return false;
  }
  PictureColours colours = PictureColoursOf(description, settings.checkerboard);
  // Premultiplied: a clear pixel has no colour.
  for (PictureColour& colour : colours.entry)
    if (colour.alpha == 0) colour = PictureColour{0, 0, 0, 0};
  const PixelRows rows = {room, stride, kRowsTopDown, kPixelsBgra};
  const int result = ConvertPictureColours(description, picture.bytes.data(), picture.bytes.size(),
                                           settings.invertLevels, colours, rows, nullptr, nullptr);
  if (result != kPictureOk) {
    // Nothing owns the room yet, so it is freed by hand; *pixels is left as it was.
    free(room);
    *failure = PictureFailure(result);
    return false;
  }
  pixels->width = description.width;
  pixels->height = description.height;
  // From here the last copy of the pointer frees the room, with free() because it came from
  // malloc.
  pixels->pixels.reset(room, free);
  pixels->size = size;
  return true;
}

bool MakePictureFilePng(const ShownPicture& picture, const ViewerSettings& settings,
                        std::vector<uint8_t>* png, std::string* failure) {
  DecodedPicture decoded;
  if (!DecodePicture(picture.description, picture.bytes.data(), picture.bytes.size(), settings.invertLevels,
                     nullptr, &decoded, failure))
    return false;
  // Cleared only after decoding has succeeded; a failed decode leaves the caller's bytes alone.
  png->clear();
  return EncodePng(PalettePictureOf(decoded), settings.transparentPng, png, failure);
}

OpenedFile OpenPictureFile(const std::string& path, const ViewerSettings& settings) {
  OpenedFile opened;
  // Failure is the starting state, so an early return need only set the reason. The pack fields
  // get values here as well, since a loose picture never sets them.
  opened.kind = kOpenedFailed;
  opened.path = path;
  opened.packKind = PackFpk;
  opened.entryCount = 0;
  opened.otherEntries = 0;
  // Without blocking, so that a pipe cannot keep the window waiting.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status;
  if (descriptor < 0 || fstat(descriptor, &status) != 0) {
    // Taken before close, which may change errno. The descriptor is open here if fstat was what
    // failed.
    opened.failure = CannotRead(strerror(errno));
    if (descriptor >= 0) close(descriptor);
    return opened;
  }
  // Only a regular file has a size to rely on and can be read by offset; a pipe has neither.
  // Opening a directory for reading succeeds, so it is turned away here.
  if (!S_ISREG(status.st_mode)) {
    opened.failure = CannotRead(strerror(S_ISDIR(status.st_mode) ? EISDIR : EINVAL));
    close(descriptor);
    return opened;
  }
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  uint8_t head[kHeadBytes];
  FileSource file = {descriptor};
  // What was really read, which may be less than asked; the rest of `head` is uninitialised and
  // must not be looked at.
  const uint64_t headSize = ReadAt(&file, 0, head, size < kHeadBytes ? size : kHeadBytes);
  if (StartsWithPackMagic(head, headSize))
    OpenPack(descriptor, size, &opened, settings);
  else
    OpenLoosePicture(descriptor, size, head, headSize, settings, &opened);
  close(descriptor);
  return opened;
}

// Works out names only and writes nothing. They derive from outputName, so a pack entry goes by
// its safe name and not by the one shown to the user.
std::vector<std::string> ConvertedNames(const std::vector<const ShownPicture*>& pictures) {
  OutputPlan plan;
  plan.mode = kOutputIntoFolder;
  plan.format = kFormatPng;
  plan.extension = ".png";
  plan.sourceExtensionOnClash = true;
  std::vector<OutputSource> sources;
  for (const ShownPicture* picture : pictures) sources.push_back({"", picture->outputName});
  return OutputPathsFor(plan, sources);
}
