/*
 * Reads the preferences out of GSettings into one plain struct, and turns colours into six
 * hexadecimal digits and back.
 */
#include "desktop/viewer/viewer_settings.h"

#include <stdio.h>

ViewerSettings ReadViewerSettings(GSettings* settings) {
  ViewerSettings read = DefaultViewerSettings();
  read.invertLevels = g_settings_get_boolean(settings, kInvertKey);
  gchar* colour = g_settings_get_string(settings, kTransparentColourKey);
  // The result can be ignored, since on failure the default colour set above stays.
  ColourFromText(colour, &read.transparentColor);
  g_free(colour);
  read.icons = g_settings_get_boolean(settings, kIconsKey);
  read.sprites = g_settings_get_boolean(settings, kSpritesKey);
  read.checkerboard = g_settings_get_boolean(settings, kCheckerboardKey);
  read.transparentPng = g_settings_get_boolean(settings, kTransparentPngKey);
  return read;
}

std::string ColourText(uint32_t colour) {
  // Six digits and the final null; the mask below keeps the number to six.
  char text[8];
  snprintf(text, sizeof text, "%06X", colour & 0xFFFFFFu);
  return text;
}

bool ColourFromText(const char* text, uint32_t* colour) {
  uint32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    const int digit = g_ascii_xdigit_value(text[i]);
    // The final null is no digit either, so a short text ends here and is not read past its end.
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  // A seventh character is refused, and `colour` is written only after this check.
  if (text[6] != '\0') return false;
  *colour = value;
  return true;
}
