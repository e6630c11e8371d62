// dravello-thumbnailer -s SIZE INPUT OUTPUT.png: the thumbnail of one P/ECE
// picture or pack, as a file manager's thumbnail factory asks for it (the
// freedesktop thumbnailer convention). It reads only INPUT and writes only
// OUTPUT, so that it runs inside the factory's sandbox; when no thumbnail
// can be made it writes nothing, says why in one line on stderr and exits
// with status 1.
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

// Writes the whole file; on any failure nothing is left behind.
bool WriteOutput(const char* path, const PngBytes& png) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < png.size) {
    const ssize_t put = write(fd, png.bytes + done, png.size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  const bool closed = close(fd) == 0;
  if (done == png.size && closed) return true;
  unlink(path);
  return false;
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
