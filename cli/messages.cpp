#include "cli/messages.h"

#include "cli/bmp_reader.h"
#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"
#include "packs/pack_writer.h"

const char* const kOutOfMemory = "too large: out of memory";

std::string OutOfMemoryLine() { return "dravello: out of memory\n"; }

namespace {

// "a b c" as "a, b or c" (or with "and").
std::string ListOf(const char* words, char separator, const char* last) {
  std::string list;
  const char* start = words;
  for (const char* at = words;; ++at) {
    if (*at != separator && *at != '\0') continue;
    const std::string word(start, at);
    if (!list.empty()) list += *at == '\0' ? last : ", ";
    list += word;
    if (*at == '\0') return list;
    start = at + 1;
  }
}

}  // namespace

std::string NoCommandGiven() { return "no command given"; }

std::string UnknownCommand(const std::string& command) { return "unknown command '" + command + "'"; }

std::string UnknownOption(const std::string& name) { return "unknown option '" + name + "'"; }

std::string OptionNeedsValue(const std::string& name) { return "option '" + name + "' needs a value"; }

std::string OptionTakesNoValue(const std::string& name) { return "option '" + name + "' takes no value"; }

std::string OptionOnlyFor(const std::string& name, const char* commands) {
  return "option '" + name + "' is for " + ListOf(commands, ' ', " and ") + " only";
}

std::string OptionNeedsName(const std::string& name) {
  return "option '" + name + "' needs a file or folder name";
}

std::string UnknownChoice(const char* noun, const std::string& value, const char* choices) {
  return std::string("unknown ") + noun + " '" + value + "' (use " + ListOf(choices, '|', " or ") + ")";
}

std::string DepthNotAChoice(const std::string& value, const char* choices) {
  return "the depth must be " + ListOf(choices, '|', " or ") + ", not '" + value + "'";
}

std::string BadColour(const std::string& value) {
  return "the transparent colour must be six hex digits RRGGBB, not '" + value + "'";
}

std::string NoFilesGiven() { return "no files given"; }

std::string ExtractNeedsOutput() { return "extract needs -o FOLDER, the folder the entries are written to"; }

std::string PackNeedsOutput() { return "pack needs -o OUT.par or -o OUT.fpk, the pack to write"; }

std::string TransparencyNeedsPng() { return "--png-transparency applies to PNG output only"; }

std::string UsageErrorLines(const std::string& problem) {
  return "dravello: " + problem + "\nTry 'dravello --help'.\n";
}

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

std::string PngFailure(const char* message) { return std::string("damaged PNG file (") + message + ")"; }

std::string PngDataShort() { return PngFailure("Not enough image data"); }

std::string BmpFailure(int bmpResult) {
  // A header that is no BMP this program reads, in whichever way.
  const char* why = "unknown image type";
  switch (bmpResult) {
    case kBmpTooLarge:
      why = "too large";
      break;
    case kBmpBadOffset:
      why = "bad offset";
      break;
    case kBmpBadPalette:
      why = "invalid";
      break;
    case kBmpBadBitCount:
      why = "bad bpp";
      break;
    case kBmpBadMasks:
      why = "bad masks";
      break;
    case kBmpDataShort:
      why = "not enough image data";
      break;
    default:
      break;
  }
  return std::string("damaged or unsupported BMP file (") + why + ")";
}

std::string NotArtwork() { return "not a PNG or BMP file"; }

std::string BeyondLargestSide(int64_t width, int64_t height) {
  return "the picture is " + SizeText(width, height) + " pixels, beyond the " +
         std::to_string(kLargestDimension) + " a side that the handheld's formats hold";
}

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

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
      return BeyondLargestSide(shape.width, shape.height);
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
