#include "cli/messages.h"

#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"
#include "packs/pack_writer.h"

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
    case kPackUnknownMethod:
      return "packed with a method this program does not know";
    case kPackBroken:
      return "broken data in the pack";
    case kPackOutOfMemory:
      return kOutOfMemory;
    default:
      return "cannot be read from the pack";
  }
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

std::string PositionText(PixelPosition where) {
  return "(" + std::to_string(where.x) + ", " + std::to_string(where.y) + ")";
}

std::string EncodeFailure(int encodeResult, const PictureShape& shape, PixelPosition where) {
  switch (encodeResult) {
    case kEncodeWidthNotMultiple:
      return "the width " + std::to_string(shape.width) + " is not a multiple of 8 (--pad widens it)";
    case kEncodeWrongIconSize:
      return "a PID icon is 32 x 32 pixels, this picture is " + SizeText(shape.width, shape.height);
    case kEncodeWrongSpriteHeight:
      return "a PSP sprite is 8 pixels high, this picture is " + std::to_string(shape.height);
    case kEncodeTooLarge:
      return "the picture is " + SizeText(shape.width, shape.height) +
             " pixels, beyond the 32767 a side that the handheld's formats hold";
    case kEncodeTransparentPixel:
      return "pixel " + PositionText(where) + " is transparent";
    default:
      return "cannot be encoded (error " + std::to_string(encodeResult) + ")";
  }
}

std::string PackNameFailure(int packWriteResult, const std::string& name, uint64_t nameBytes) {
  const std::string bytes = std::to_string(nameBytes) + " bytes in code page 932";
  switch (packWriteResult) {
    case kPackWriteOk:
      return std::string();
    case kPackWriteNameTooLong:
      if (nameBytes > LongestPackName(PackStored))
        return "the name '" + name + "' takes " + bytes +
               "; an entry name holds at most 16 (15 for a compressed entry)";
      return "the name '" + name + "' takes " + bytes +
             "; a compressed entry's name holds at most 15 (16 stored, with --method store or auto)";
    case kPackWriteNameLastByte:
      return "the name '" + name +
             "' takes 16 bytes and ends in a byte that readers take for a method; shorten it by one";
    default:
      return "the name '" + name + "' cannot be written as an entry name";
  }
}

std::string PackWriteFailure(int packWriteResult) {
  switch (packWriteResult) {
    case kPackWriteOutOfMemory:
      return "out of memory";
    case kPackWriteTooLarge:
      return "the pack would be larger than the 4 GiB its offsets reach";
    default:
      return "cannot be packed (error " + std::to_string(packWriteResult) + ")";
  }
}
