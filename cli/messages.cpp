#include "cli/messages.h"

#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"

const char* const kOutOfMemory = "too large: out of memory";

std::string PictureFailure(int pictureResult) {
  switch (pictureResult) {
    case kPictureStopped:
      return "conversion stopped";
    case kPictureBadRows:
      return "cannot be converted";
    default:
      return "not a P/ECE picture";
  }
}

std::string PackFailure(int packResult) {
  switch (packResult) {
    case kPackNotAPack:
      return "not a pack";
    case kPackBroken:
      return "broken pack: its entry table does not fit the file";
    case kPackOutOfMemory:
      return kOutOfMemory;
    default:
      return "cannot be read";
  }
}

std::string EntryFailure(int packResult) {
  switch (packResult) {
    case kPackNotAPack:
      return "packed with a method this program does not know";
    case kPackBroken:
      return "broken data in the pack";
    case kPackOutOfMemory:
      return kOutOfMemory;
    default:
      return "cannot be read from the pack";
  }
}
