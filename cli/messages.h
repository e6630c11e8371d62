// The converter's words for the core's results: one place for every reason
// a picture, a pack or an entry could not be done.
#pragma once

#include <stdint.h>

#include <string>

#include "formats/picture_encoder.h"

// What is wrong with the command line.
std::string NoCommandGiven();
std::string UnknownCommand(const std::string& command);
std::string UnknownOption(const std::string& name);
std::string OptionNeedsValue(const std::string& name);
std::string OptionTakesNoValue(const std::string& name);
// `commands`: the commands it serves, as the options table lists them.
std::string OptionOnlyFor(const std::string& name, const char* commands);
std::string OptionNeedsName(const std::string& name);
// `choices`: as the options table writes them, "auto|on|off".
std::string UnknownChoice(const char* noun, const std::string& value, const char* choices);
std::string DepthNotAChoice(const std::string& value, const char* choices);
std::string BadColour(const std::string& value);
std::string NoFilesGiven();
std::string ExtractNeedsOutput();
std::string PackNeedsOutput();
std::string TransparencyNeedsPng();
// The lines for a wrong command line, `problem` one of the above.
std::string UsageErrorLines(const std::string& problem);

// Why a file or an entry is no picture the converter can convert
// (a PictureResult of the decoding layer).
std::string PictureFailure(int pictureResult);

// Why a file is no readable pack (a result of the pack reader's table;
// kPackOutOfMemory when its records find no room).
std::string PackFailure(int packResult);

// Why one entry of a pack cannot be had (a result of the pack reader's
// decoding; kPackOutOfMemory when its block finds no room).
std::string EntryFailure(int packResult);

// Why a picture of `shape` cannot be encoded (a result of the picture
// encoder); `where` is the pixel a transparency refusal names.
std::string EncodeFailure(int encodeResult, const PictureShape& shape, PixelPosition where);

// Why `name` (`nameBytes` bytes in code page 932) cannot be an entry name (a
// result of CheckPackName); empty when it can.
std::string PackNameFailure(int packWriteResult, const std::string& name, uint64_t nameBytes);

// Why a pack cannot be written (a result of the pack writer).
std::string PackWriteFailure(int packWriteResult);

// Why artwork cannot be read: a PNG file that libpng stopped on (its
// `message`), one whose data cannot hold the rows its header promises, a BMP
// file (a result of ReadBmpLayout), a file that is neither.
std::string PngFailure(const char* message);
std::string PngDataShort();
std::string BmpFailure(int bmpResult);
std::string NotArtwork();

// A picture with a side beyond what the handheld's formats hold.
std::string BeyondLargestSide(int64_t width, int64_t height);

// "160 x 80".
std::string SizeText(int64_t width, int64_t height);
// "(3, 7)".
std::string PositionText(PixelPosition where);

// A picture too large for the memory there is.
extern const char* const kOutOfMemory;
// The line for a run that ran out of memory outside any one file's work.
std::string OutOfMemoryLine();
