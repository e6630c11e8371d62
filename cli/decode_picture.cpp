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

bool DecodePicture(const std::string& path, ProgressProc progress, intptr_t userData, DecodedPicture* picture,
                   std::string* reason) {
  memset(picture, 0, sizeof *picture);
  if (CannotBeRead(path, reason)) return false;
  // Recognition leaves palette entry 4 alone for an icon, so it would carry
  // the colour of whatever picture came before. Every file starts from the
  // palette of a freshly loaded library, so that its output does not depend
  // on the files converted before it.
  memset(DisplayPalette, 0, sizeof DisplayPalette);
  BlockHandle infoBlock = nullptr;
  BlockHandle bitsBlock = nullptr;
  int result =
      GetPictureFrom(AnsiPath(path.c_str()), nullptr, 0, 0, &infoBlock, &bitsBlock, progress, userData);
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

bool RecognisePicture(const std::string& path) {
  // An empty file passes as a sprite of width 0, which cannot be converted.
  return ProbeImage(AnsiPath(path.c_str()), nullptr, 0) != kNotRecognised && CurrentImage.width > 0 &&
         CurrentImage.height > 0;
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
