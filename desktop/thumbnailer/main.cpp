// dravello-thumbnailer -s SIZE INPUT OUTPUT.png: the thumbnail of one P/ECE
// picture or pack, as a file manager's thumbnail factory asks for it (the
// freedesktop thumbnailer convention). It reads only INPUT and writes only
// OUTPUT (see WriteOutput), so that it runs inside the factory's sandbox; when no thumbnail can be made it
// leaves OUTPUT as it was, says why in one line on stderr and exits with
// status 1.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop/thumbnailer/rgba_png.h"
#include "thumbnail_maker/thumbnail.h"

namespace {

const int kExitFailed = 1;
const int kExitUsage = 2;

const char kUsage[] =
    "Usage: dravello-thumbnailer -s SIZE INPUT OUTPUT.png\n"
    "Writes the thumbnail of a P/ECE picture (PGD, PID, PSP) or pack (FPK,\n"
    "PAR, PVA) as an RGBA PNG file that fits a square of SIZE pixels.\n";

// Why no thumbnail was made, in the words the user reads.
const char* ThumbnailFailure(int result) {
  switch (result) {
    case kThumbnailNotRecognised:
      return "not a P/ECE picture or pack";
    case kThumbnailNoPicture:
      return "holds no picture";
    case kThumbnailDamaged:
      return "damaged";
    case kThumbnailTooLarge:
      return "too large for a thumbnail";
    case kThumbnailOutOfMemory:
      return "out of memory";
    case kThumbnailCannotRead:
      return "cannot be read";
    default:
      return "no thumbnail";
  }
}

int Fail(const char* path, const char* reason) {
  fprintf(stderr, "dravello-thumbnailer: %s: %s\n", path, reason);
  return kExitFailed;
}

// The input's bytes as the thumbnail maker reads them: at any offset, with
// pread, from a file that is known to be regular (a pipe or a device could
// keep a read waiting for ever).
uint64_t ReadAt(void* context, uint64_t offset, void* destination, uint64_t count) {
  const int fd = *static_cast<int*>(context);
  uint64_t done = 0;
  while (done < count) {
    const size_t ask = count - done < (1u << 30) ? static_cast<size_t>(count - done) : 1u << 30;
    const ssize_t got =
        pread(fd, static_cast<uint8_t*>(destination) + done, ask, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<uint64_t>(got);
  }
  return done;
}

// Writes all of `png` to `fd`.
bool WriteAll(int fd, const PngBytes& png) {
  size_t done = 0;
  while (done < png.size) {
    const ssize_t put = write(fd, png.bytes + done, png.size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(put);
  }
  return true;
}

// The empty regular file at `path` opened for writing, where a thumbnail
// factory made one to read the thumbnail from (tumbler opens it before it
// starts the thumbnailer and reads through that descriptor, so the file
// must stay the same); -1 for anything else. A symbolic link is not
// followed.
int OpenEmptyOutput(const char* path) {
  const int fd = open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) return fd;
  close(fd);
  return -1;
}

// Writes the thumbnail to `path` so that a failure leaves `path` as it was
// and nothing beside it: into the empty file a factory made for it, which
// a failure leaves empty; else (no file there, an earlier thumbnail, any
// other file, a symbolic link) into a file of its own beside it, renamed
// into place once all of it is written, so that a link is replaced and its
// target never written.
bool WriteOutput(const char* path, const PngBytes& png) {
  const int empty = OpenEmptyOutput(path);
  if (empty >= 0) {
    bool written = WriteAll(empty, png);
    const int saved = errno;
    if (!written && ftruncate(empty, 0) != 0) written = false;
    written = close(empty) == 0 && written;
    if (!written) errno = saved;
    return written;
  }
  const size_t length = strlen(path);
  char* temporary = static_cast<char*>(malloc(length + sizeof ".XXXXXX"));
  if (temporary == nullptr) {
    errno = ENOMEM;
    return false;
  }
  memcpy(temporary, path, length);
  memcpy(temporary + length, ".XXXXXX", sizeof ".XXXXXX");
  const int fd = mkostemp(temporary, O_CLOEXEC);
  if (fd < 0) {
    const int saved = errno;
    free(temporary);
    errno = saved;
    return false;
  }
  // The permissions a file made by open(path, O_CREAT, 0666) would have.
  const mode_t mask = umask(0);
  umask(mask);
  bool written = fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, png);
  written = close(fd) == 0 && written && rename(temporary, path) == 0;
  const int saved = errno;
  if (!written) unlink(temporary);
  free(temporary);
  errno = saved;
  return written;
}

// The side asked for: a whole number of 1 to kThumbnailLargestSide.
bool ParseSide(const char* text, int* side) {
  char* end = nullptr;
  errno = 0;
  const long value = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > kThumbnailLargestSide) return false;
  *side = static_cast<int>(value);
  return true;
}

const char* BaseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    printf("dravello-thumbnailer %s\n", DRAVELLO_VERSION);
    return 0;
  }
  int side = 0;
  if (argc != 5 || strcmp(argv[1], "-s") != 0 || !ParseSide(argv[2], &side)) {
    fputs(kUsage, stderr);
    return kExitUsage;
  }
  const char* input = argv[3];
  const char* output = argv[4];

  int fd = open(input, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fail(input, strerror(errno));
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Fail(input, "not a regular file");
  }
  const PackSource source = {&fd, static_cast<uint64_t>(info.st_size), ReadAt, nullptr};
  // Enlarged as it is written, so that the blocks of equal pixels are
  // neither made nor compressed one by one.
  Thumbnail thumbnail;
  int factor = 1;
  const int result = MakeUnenlargedThumbnail(source, BaseName(input), side, kPixelsRgba, &thumbnail, &factor);
  close(fd);
  if (result != kThumbnailOk) return Fail(input, ThumbnailFailure(result));

  PngBytes png;
  const bool encoded =
      EncodeRgbaPng(RgbaPicture{thumbnail.pixels, thumbnail.width, thumbnail.height, factor}, &png);
  FreeThumbnail(&thumbnail);
  if (!encoded) return Fail(input, "the PNG file could not be made");
  const bool written = WriteOutput(output, png);
  const int saved = errno;
  FreePngBytes(&png);
  if (!written) return Fail(output, strerror(saved));
  return 0;
}
