// The preferences in GSettings (the schema VIEWER_APPLICATION_ID, installed
// with the program; its defaults are the converter's, written into it at
// build time from the core's and file_types/'s constants).
#pragma once

#include <gio/gio.h>

#include <string>

#include "desktop/viewer/opened_file.h"

// The keys.
inline constexpr const char* kInvertKey = "invert-levels";
inline constexpr const char* kTransparentColourKey = "transparent-colour";
inline constexpr const char* kIconsKey = "icons";
inline constexpr const char* kSpritesKey = "sprites";
inline constexpr const char* kCheckerboardKey = "checkerboard";
inline constexpr const char* kTransparentPngKey = "png-transparency";

// The settings in force; a colour that is no RRGGBB is the default one.
ViewerSettings ReadViewerSettings(GSettings* settings);

// "00FF00" for PictureSettings' layout of a colour, and back (false for
// anything but six hexadecimal digits).
std::string ColourText(uint32_t colour);
bool ColourFromText(const char* text, uint32_t* colour);
