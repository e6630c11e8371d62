#include "cli/decode_picture.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/messages.h"

bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason) {
  bytes->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *reason = std::string("cannot be read: ") + strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    *reason = "cannot be read: not a regular file";
    return false;
  }
  bytes->resize(static_cast<size_t>(info.st_size));
  uint64_t done = 0;
  while (done < bytes->size()) {
    const ssize_t got = pread(fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<uint64_t>(got);
  }
  const int readError = errno;
  close(fd);
  if (done != bytes->size()) {
    *reason = std::string("cannot be read: ") + (done < bytes->size() ? strerror(readError) : "it changed");
    bytes->clear();
    return false;
  }
  return true;
}

PictureDescription DescribeInput(const uint8_t* bytes, uint64_t size, const PictureSettings& settings) {
  return DescribePicture(bytes, size, size, kSizeOfWholeInput, settings);
}

bool IsConvertible(const PictureDescription& description) { return description.result == kPictureOk; }

bool DecodePicture(const PictureDescription& description, const uint8_t* bytes, uint64_t size,
                   bool invertLevels, PictureRowDone rowDone, DecodedPicture* picture, std::string* reason) {
  memset(picture, 0, sizeof *picture);
  if (!IsConvertible(description)) {
    *reason = PictureFailure(description.result);
    return false;
  }
  const uint64_t stride = static_cast<uint64_t>(description.width);
  const uint64_t pixelBytes = PictureRowsSize(description, stride);
  if (pixelBytes > SIZE_MAX) {
    *reason = kOutOfMemory;
    return false;
  }
  uint8_t* pixels = static_cast<uint8_t*>(malloc(static_cast<size_t>(pixelBytes)));
  if (pixels == nullptr) {
    *reason = kOutOfMemory;
    return false;
  }
  const PictureRows rows = {pixels, stride, kRowsBottomUp};
  const int result = ConvertPicturePixels(description, bytes, size, invertLevels, rows, rowDone, nullptr);
  if (result != kPictureOk) {
    free(pixels);
    *reason = PictureFailure(result);
    return false;
  }
  picture->description = description;
  picture->pixels = pixels;
  return true;
}

void ReleasePicture(DecodedPicture* picture) {
  free(picture->pixels);
  picture->pixels = nullptr;
}

PalettePicture PalettePictureOf(const DecodedPicture& picture) {
  const PictureDescription& d = picture.description;
  return PalettePicture{d.width,      d.height,       d.usedEntries,
                        d.palette,    picture.pixels, static_cast<uint64_t>(d.width),
                        kRowsBottomUp};
}
