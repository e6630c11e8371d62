/*
 * Turns result codes, counts and names into the words a user of the command line reads; nothing
 * here prints. Most functions return a bare reason without program name or line end, which
 * ProblemLine, FailureLine or UsageErrorLines wraps into a finished line, while the notices about
 * colours and greys come back as finished lines already. Each switch over a result code has a
 * default, so a code without a case of its own still gets words. No function changes shared state,
 * so they can be called in any order.
 */
#include "cli/messages.h"

#include <stdio.h>

#include "artwork/bmp_reader.h"
#include "formats/picture_decoder.h"
#include "packs/pack_reader.h"
#include "packs/pack_writer.h"

// A const at namespace scope is private to its source file unless it was declared extern before,
// so the header's extern declaration, included above, is what lets other files link to this one. A
// picture, a pack's table and a pack's entry that find no room all share these words.
const char* const kOutOfMemory = "too large: out of memory";

std::string OutOfMemoryLine() { return ProblemLine("out of memory"); }

namespace {

// "a b c" as "a, b or c" (or with "and").
std::string ListOf(const char* words, char separator, const char* last) {
  // Cuts a table's text into words and joins them again: "auto|on|off" with '|' and " or " gives
  // "auto, on or off". A single word comes back as it is, and an empty text gives an empty list.
  std::string list;
  const char* start = words;
  // The loop has no end condition because the terminating zero counts as the end of the last word,
  // and handling it returns.
  for (const char* at = words;; ++at) {
    if (*at != separator && *at != '\0') continue;
    const std::string word(start, at);
    // What ends the current word picks the joint before it: the zero means this is the last word
    // and takes `last`, a separator means more follow and takes a comma. The first word gets no
    // joint, as the list is still empty.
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

// The commands are separated by blanks here, while the choices in UnknownChoice and
// DepthNotAChoice are separated by '|'. A table text with the other separator would come out as
// one unsplit word.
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
  // ProblemLine ends its line itself, so the hint starts on a line of its own.
  return ProblemLine(problem) + "Try 'dravello --help'.\n";
}

std::string OutputFolderIsFile(CliCommand command, const std::string& bare, const std::string& extension) {
  // `extension` is read for encode only, since that is the one command whose message offers a
  // single output file instead of a folder.
  const std::string where = command == kCommandExtract  ? "for extract"
                            : command == kCommandEncode ? "here (or a file ending in " + extension + ")"
                                                        : "here";
  return "-o must name a folder " + where + ", and '" + bare + "' is a file";
}

std::string OneFileForSeveral(CliCommand command, const std::string& output, bool exists) {
  // Any command other than encode is worded as converting.
  const char* done = command == kCommandEncode ? "encoded" : "converted";
  // Convert tells a file that is there from a name; encode names both alike.
  if (exists && command == kCommandConvert)
    return std::string("-o must name a folder when several pictures are ") + done + ", and '" + output +
           "' is a file";
  return "-o '" + output + "' names one file, and several pictures are " + done + ": name a folder";
}

std::string FormatAgainstName(const std::string& output, const char* format) {
  return "'" + output + "' does not match --format " + format;
}

namespace {

// A kind that is neither PID nor PSP is worded as PGD, here and in EncodeKindName, so a new kind
// needs a branch in both.
const char* EncodeKindWords(EncodeKind kind) {
  return kind == kEncodePid ? "a PID icon" : kind == kEncodePsp ? "a PSP sprite" : "a PGD picture";
}

const char* EncodeKindName(EncodeKind kind) {
  return kind == kEncodePid ? "pid" : kind == kEncodePsp ? "psp" : "pgd";
}

}  // namespace

std::string KindAgainstName(const std::string& output, EncodeKind named, EncodeKind given) {
  return "-o '" + output + "' names " + EncodeKindWords(named) + " (." + EncodeKindName(named) +
         "), and --kind " + EncodeKindName(given) + " makes " + EncodeKindWords(given);
}

// Also serves as a marker: OutputSummary compares its place with this text to decide how the
// sentence goes on. Both use this function, so the wording can change here alone.
std::string OutputsBesideTheirFiles() { return "next to their files"; }

std::string CannotMakeFolder(const std::string& words) { return "cannot create the folder: " + words; }

std::string FolderTakesNoFiles(const std::string& words) { return "cannot write into the folder: " + words; }

std::string CannotWrite(const std::string& path, const std::string& words) {
  return "cannot write " + path + ": " + words;
}

// Builds the sentence from the count and the place, then puts the notes in brackets if there are
// any. With 13 written, 2 skipped, 1 failed, "picture" and "out/" it gives "13 pictures written to
// out/ (2 skipped: already there; use --force; 1 failed)".
std::string OutputSummary(int written, int skipped, int failed, const std::string& noun,
                          const std::string& place) {
  // A final y becomes "ies", so "entry" gives "entries" and "picture" gives "pictures". The size
  // test comes first because back() must not be called on an empty string.
  const std::string plural =
      noun.size() > 1 && noun.back() == 'y' ? noun.substr(0, noun.size() - 1) + "ies" : noun + "s";
  // Only exactly one takes the singular; a run that wrote nothing says "0 pictures".
  const std::string count = written == 1 ? "1 " + noun : std::to_string(written) + " " + plural;
  // "next to their files" follows "written" directly, whereas a folder or file name needs "to"
  // before it.
  const std::string line = count + " written " + (place == OutputsBesideTheirFiles() ? place : "to " + place);
  std::string notes;
  if (skipped > 0) notes = std::to_string(skipped) + " skipped: already there; use --force";
  // The semicolon is added only when a skipped note stands before it, so failures alone read "(1
  // failed)".
  if (failed > 0) notes += (notes.empty() ? "" : "; ") + std::to_string(failed) + " failed";
  return notes.empty() ? line : line + " (" + notes + ")";
}

std::string HoldsNoPictures() { return "holds no P/ECE pictures"; }

std::string ProblemLine(const std::string& problem) { return "dravello: " + problem + "\n"; }

std::string FailureLine(const std::string& name, const std::string& reason) {
  return "dravello: " + name + ": " + reason + "\n";
}

std::string CannotRead(const std::string& words) { return "cannot be read: " + words; }

// With `packsOnly` the picture extensions are left out, because that search would not have taken
// such files anyway.
std::string FolderHoldsNothing(bool packsOnly, bool recursive) {
  const char* where = recursive ? ", nor do its sub-folders" : "";
  return packsOnly
             ? std::string("holds no packs") + where
             : std::string(
                   "holds no picture files (*.pgd; *.pid with --icons, *.psp with --sprites) or packs") +
                   where;
}

// Meant for results that are failures: whatever is not listed, a success code too, is worded as
// not being a picture.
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

// Concerns the pack as a whole, so kPackBroken is blamed on the entry table. EntryFailure words
// the same code as broken data, because there the table was readable and one entry was not.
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

namespace {

std::string PngFailure(const char* message) { return std::string("damaged PNG file (") + message + ")"; }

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
    // The unlisted results keep the words `why` was given at the start.
    default:
      break;
  }
  return std::string("damaged or unsupported BMP file (") + why + ")";
}

}  // namespace

// The result decides which other fields of `failure` are read: the PNG message, the BMP result or
// the size. A reader that reports one of these results must have filled in the field that goes
// with it.
std::string ArtworkReadFailure(const ArtworkFailure& failure) {
  switch (failure.result) {
    case kArtworkPngFailed:
      // The message is appended to a std::string, so it must not be null when the result is
      // kArtworkPngFailed.
      return PngFailure(failure.pngMessage);
    case kArtworkPngDataShort:
      return PngFailure("Not enough image data");
    case kArtworkBmpFailed:
      return BmpFailure(failure.bmpResult);
    case kArtworkSideTooLarge:
      return BeyondLargestSide(failure.width, failure.height);
    // Too many pixels and a failed allocation share one reason, as both mean the picture is too
    // large to hold.
    case kArtworkTooManyPixels:
    case kArtworkOutOfMemory:
      return kOutOfMemory;
    default:
      return "not a PNG or BMP file";
  }
}

// `encoding.where` is the pixel that caused the refusal, a transparent one or the first grey off
// the levels. `encodeResult` is looked at only when neither of those two refusals applies.
std::string ArtworkRefusal(const ArtworkEncoding& encoding, const ArtworkLevels& levels) {
  switch (encoding.result) {
    case kArtworkTransparencyRefused:
      return TransparencyRefused(encoding.where, encoding.shape.kind);
    case kArtworkGreysRefused:
      return OffLevelGreysRefused(levels.offLevelGreys, encoding.where);
    default:
      return EncodeFailure(encoding.encodeResult, encoding.shape, encoding.where);
  }
}

std::string TooLargeForBmp() { return "too large for a BMP file"; }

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

// `where` is used only for kEncodeTransparentPixel; the size refusals take their numbers from
// `shape`, so a width of 100 gives "the width 100 is not a multiple of 8".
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

namespace {

// The counterpart of EncodeKindWords for ImageKind, a separate enum; the words of the two should
// stay alike.
const char* KindWords(ImageKind kind) {
  return kind == Icon ? "a PID icon" : kind == Sprite ? "a PSP sprite" : "a PGD picture";
}

std::string OffLevelGreys(uint64_t count, PixelPosition where) {
  return CountText(count) + " pixels are greys between the four levels (the first at " + PositionText(where) +
         ")";
}

}  // namespace

std::string MaskNeedsTwoBits() { return "--mask on needs --depth 2: a 1-bit PGD has no mask plane"; }

std::string DepthIsForPgd(ImageKind kind) {
  return std::string("--depth 1 is for PGD pictures: ") + KindWords(kind) + " has 2 bits a pixel";
}

// Expects an icon or a sprite: any kind other than Icon gets the sprite's sentence.
std::string MaskIsForPgd(ImageKind kind) {
  return kind == Icon ? "--mask is for PGD pictures: a PID icon has no transparency"
                      : "--mask is for PGD pictures: a PSP sprite always has transparency";
}

std::string TransparencyRefused(PixelPosition where, ImageKind kind) {
  // The reason depends on the kind: an icon can never hold the pixel, while for other kinds it is
  // the choice of --mask off that leaves no room.
  return "pixel " + PositionText(where) +
         " is transparent (a colour that is not grey, or alpha below half), and " +
         (kind == Icon ? "a PID icon has no transparency" : "--mask off leaves no mask plane");
}

std::string OffLevelGreysRefused(uint64_t count, PixelPosition where) {
  return OffLevelGreys(count, where) + "; without --strict each is taken to the nearest level";
}

std::string OffLevelGreysWarning(const std::string& input, uint64_t count, PixelPosition where) {
  return "dravello: " + input + ": warning: " + OffLevelGreys(count, where) + ", each taken to the nearest\n";
}

std::string CountText(uint64_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so a comma put in never shifts the places still to come: 1234567 becomes
  // 1234,567 at 7 and 1,234,567 at 4, then stops at 1. Stopping at 3 or less keeps "123" from
  // getting a leading comma and keeps `at` from wrapping below zero.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

namespace {

std::string PixelsText(uint64_t count) { return CountText(count) + (count == 1 ? " pixel" : " pixels"); }

std::string ColourText(uint32_t colour) {
  // Room for '#', six digits and the terminating zero. The mask below drops the top byte, so there
  // are never more than six digits to write.
  char text[8];
  snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFFu));
  return text;
}

}  // namespace

std::string NotGreyNotice(const std::string& input, const ArtworkLevels& levels, bool quiet) {
  const int colours = levels.notGreyColourCount;
  // `quiet` silences only the note for a single colour; the warnings for several colours are still
  // given.
  if (levels.notGreyPixels == 0 || (colours == 1 && quiet)) return std::string();
  const std::string start = "dravello: " + input + ": ";
  if (colours == 1)
    return start + "note: " + PixelsText(levels.notGreyPixels) + " of " +
           ColourText(levels.notGreyColours[0]) + " made transparent (not grey)\n";
  // Has to come before the loop below, which then lists at most kFewColours colours. The text
  // gives that limit rather than `colours`, hence "more than".
  if (colours > kFewColours)
    return start + "warning: " + PixelsText(levels.notGreyPixels) + " of more than " +
           std::to_string(kFewColours) + " colours made transparent (not grey)\n";
  std::string each;
  for (int i = 0; i < colours; ++i)
    each += (i == 0 ? "" : ", ") + CountText(levels.notGreyColourPixels[i]) + " of " +
            ColourText(levels.notGreyColours[i]);
  // Two colours might read "1,205 pixels of 2 colours made transparent (not grey): 1,200 of
  // #00ff00, 5 of #ff0000".
  return start + "warning: " + PixelsText(levels.notGreyPixels) + " of " + std::to_string(colours) +
         " colours made transparent (not grey): " + each + "\n";
}

std::string MergedGreysWarning(const std::string& input, const ArtworkLevels& levels) {
  if (levels.mergedGreys == 0) return std::string();
  return "dravello: " + input + ": warning: " + PixelsText(levels.mergedGreys) +
         " of light and dark grey made black (a 1-bit PGD has only white and black; --depth 2 keeps four "
         "levels)\n";
}

std::string NotAPack() { return "not a pack (FPK, PAR or PVA)"; }

std::string HoldsNoFilesToPack() { return "holds no files to pack"; }

std::string NameNotInCodePage932(const std::string& name) {
  return "the name '" + name + "' cannot be written in code page 932, the handheld's";
}

std::string EntryPackedTwice(const std::string& name, const std::string& earlier) {
  return "an entry named '" + name + "' is already packed from " + earlier;
}

std::string PackAlreadyThere() { return "already there (use --force to replace it)"; }

std::string PackCannotBeWritten(const std::string& words) { return "cannot be written: " + words; }

std::string PackNameTellsNoKind(const std::string& output) {
  return "the pack's name must end in .par or .fpk, which tells its kind, not '" + output +
         "' (PVA packs are read only)";
}

std::string PackSummary(uint64_t entries, const std::string& pack, uint64_t bytes) {
  // The size is written without commas, unlike the counts that go through CountText.
  return std::to_string(entries) + (entries == 1 ? " entry" : " entries") + " packed into " + pack + " (" +
         std::to_string(bytes) + " bytes)";
}

std::string PackNameFailure(int packWriteResult, const std::string& name, uint64_t nameBytes) {
  const std::string bytes = std::to_string(nameBytes) + " bytes in code page 932";
  switch (packWriteResult) {
    case kPackWriteOk:
      return std::string();
    case kPackWriteNameTooLong:
      // The same result covers two cases. A name beyond the longest a stored entry takes fits no
      // method, so the user must shorten it; one within that limit is too long only for a
      // compressed entry, so another --method helps as well. By the figures in the messages, 20
      // bytes is the first case and 16 bytes the second.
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

// The default shows the bare number, so a result that gets no words of its own can still be told
// apart in a report.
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
