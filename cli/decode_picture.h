// One picture file turned into the library's 8-bit bottom-up DIB.
#pragma once

#include <stdint.h>

#include <string>

#include "host/plugin_api.h"

struct DecodedPicture {
  BlockHandle infoBlock;  // BITMAPINFOHEADER and 256 palette entries
  BlockHandle bitsBlock;  // one palette index a pixel, bottom row first
  const uint8_t* info;
  const uint8_t* pixels;
  int width;
  int height;
  int usedEntries;  // palette entries the picture's kind can use: 2, 4 or 5
};

extern const char* const kNotAPicture;

// Decodes `path` with the current settings. True with the picture in *picture
// (release it with ReleasePicture), or false with the reason for the user.
bool DecodePicture(const std::string& path, ProgressProc progress, intptr_t userData, DecodedPicture* picture,
                   std::string* reason);

void ReleasePicture(DecodedPicture* picture);

// Whether the file at `path` is a picture the current settings recognise,
// with CurrentImage describing it.
bool RecognisePicture(const std::string& path);

// Why `path` cannot be read, or false when it can: it must be a regular file
// that opens for reading.
bool CannotBeRead(const std::string& path, std::string* reason);

// Palette entries a recognised picture's kind can use, from CurrentImage.
int UsedPaletteEntries();
