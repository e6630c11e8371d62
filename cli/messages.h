// The converter's words for the core's results: one place for every reason
// a picture, a pack or an entry could not be done.
#pragma once

#include <string>

// Why a file or an entry is no picture the converter can convert
// (a PictureResult of the decoding layer).
std::string PictureFailure(int pictureResult);

// Why a file is no readable pack (a result of ReadPackTable).
std::string PackFailure(int packResult);

// Why one entry of a pack cannot be had (a result of ExtractPackEntry).
std::string EntryFailure(int packResult);

// A picture too large for the memory there is.
extern const char* const kOutOfMemory;
