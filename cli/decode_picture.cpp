#include "cli/decode_picture.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/get_picture.h"
#include "formats/image_kind.h"
#include "formats/probe_image.h"
#include "platform/platform.h"

const char* const kNotAPicture = "not a P/ECE picture";

bool CannotBeRead(const std::string& path, std::string* reason) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *reason = std::string("cannot be read: ") + strerror(errno);
    return true;
  }
  struct stat info;
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  close(fd);
  if (!regular) {
    *reason = "cannot be read: not a regular file";
    return true;
  }
  return false;
}

int UsedPaletteEntries() {
  if (CurrentImage.depth == 1) return 2;
  if (CurrentKind() == Sprite || CurrentImageMasked()) return kTransparentIndex + 1;
  return 4;
}

namespace {

// The file at `path`, or the `size` bytes at `memory` when it is set.
bool Decode(const std::string& path, const uint8_t* memory, uint64_t size, ProgressProc progress,
            intptr_t userData, DecodedPicture* picture, std::string* reason) {
  memset(picture, 0, sizeof *picture);
  // Recognition leaves palette entry 4 alone for an icon, so it would carry
  // the colour of whatever picture came before. Every file starts from the
  // palette of a freshly loaded library, so that its output does not depend
  // on the files converted before it.
  memset(DisplayPalette, 0, sizeof DisplayPalette);
  BlockHandle infoBlock = nullptr;
  BlockHandle bitsBlock = nullptr;
  int result = kResultNotRecognised;
  if (memory == nullptr) {
    result =
        GetPictureFrom(AnsiPath(path.c_str()), nullptr, 0, 0, &infoBlock, &bitsBlock, progress, userData);
  } else if (size <= static_cast<uint64_t>(INTPTR_MAX)) {
    result = GetPictureFrom(NoPath(), memory, static_cast<intptr_t>(size), 1, &infoBlock, &bitsBlock,
                            progress, userData);
  }
  if (result != kResultSuccess) {
    if (result == kResultNotRecognised) {
      *reason = kNotAPicture;
    } else if (result == kResultOutOfMemory) {
      *reason = "too large: out of memory";
    } else if (result == kResultCannotOpen) {
      *reason = "cannot be read: it could not be opened again";
    } else {
      *reason = "conversion stopped";
    }
    return false;
  }
  picture->infoBlock = infoBlock;
  picture->bitsBlock = bitsBlock;
  picture->info = static_cast<const uint8_t*>(PlatformLockBlock(infoBlock));
  picture->pixels = static_cast<const uint8_t*>(PlatformLockBlock(bitsBlock));
  picture->width = CurrentImage.width;
  picture->height = CurrentImage.height;
  picture->usedEntries = UsedPaletteEntries();
  return true;
}

}  // namespace

bool DecodePicture(const std::string& path, ProgressProc progress, intptr_t userData, DecodedPicture* picture,
                   std::string* reason) {
  if (CannotBeRead(path, reason)) {
    memset(picture, 0, sizeof *picture);
    return false;
  }
  return Decode(path, nullptr, 0, progress, userData, picture, reason);
}

bool DecodePictureBytes(const uint8_t* bytes, uint64_t size, ProgressProc progress, intptr_t userData,
                        DecodedPicture* picture, std::string* reason) {
  // An empty entry has no bytes at all; it is no picture either way.
  static const uint8_t kNothing = 0;
  return Decode(std::string(), bytes != nullptr ? bytes : &kNothing, size, progress, userData, picture,
                reason);
}

bool RecognisePicture(const std::string& path, const uint8_t* bytes, uint64_t size) {
  const int recognised =
      bytes != nullptr ? ProbeImage(NoPath(), bytes, size) : ProbeImage(AnsiPath(path.c_str()), nullptr, 0);
  // An empty file passes as a sprite of width 0, which cannot be converted.
  return recognised != kNotRecognised && CurrentImage.width > 0 && CurrentImage.height > 0;
}

void ReleasePicture(DecodedPicture* picture) {
  if (picture->infoBlock != nullptr) {
    PlatformUnlockBlock(picture->infoBlock);
    PlatformFreeBlock(picture->infoBlock);
  }
  if (picture->bitsBlock != nullptr) {
    PlatformUnlockBlock(picture->bitsBlock);
    PlatformFreeBlock(picture->bitsBlock);
  }
  memset(picture, 0, sizeof *picture);
}
