// The converter's words for the core's results: one place for every reason
// a picture, a pack or an entry could not be done.
#pragma once

#include <stdint.h>

#include <string>

#include "formats/picture_encoder.h"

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

// "160 x 80".
std::string SizeText(int width, int height);
// "(3, 7)".
std::string PositionText(PixelPosition where);

// A picture too large for the memory there is.
extern const char* const kOutOfMemory;
