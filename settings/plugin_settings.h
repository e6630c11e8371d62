// The user's settings, one record for the whole library.
#pragma once

#include <stdint.h>

#include "formats/picture_decoder.h"

// Blue in bits 0-7, green in 8-15, red in 16-23 (an RGBQUAD's byte order);
// bits 24-31 are carried along but never used.
typedef uint32_t PackedRgb;

struct PluginSettingsRecord {
  bool invertLevels;
  PackedRgb transparentColor;
  bool iconSupport;
  bool spriteSupport;
};

// Inversion on, green, icons and sprites off: in force until the registry
// says otherwise.
const PluginSettingsRecord kDefaultPluginSettings = {true, kDefaultTransparentColor, false, false};

extern PluginSettingsRecord PluginSettings;

// Puts the defaults back: inversion on, green, icons and sprites off.
void ResetPluginSettings();

// What the settings dialog's OK does to the running library: `chosen` holds
// for every call that starts after it, and palette entry 4 takes its colour.
// Both take the shared-state lock (platform.h), so they may run while other
// threads call the library.
void ApplyPluginSettings(const PluginSettingsRecord& chosen);
// A copy of the settings in force.
PluginSettingsRecord CurrentPluginSettings();

// What recognition looks for, and the transparent colour, under `settings`.
inline PictureSettings RecognitionSettingsOf(const PluginSettingsRecord& settings) {
  PictureSettings recognition;
  recognition.transparentColor = settings.transparentColor;
  recognition.iconSupport = settings.iconSupport;
  recognition.spriteSupport = settings.spriteSupport;
  return recognition;
}

// Exchanges the red and blue bytes and clears the top byte: a PackedRgb
// becomes a COLORREF and a COLORREF becomes a PackedRgb.
inline uint32_t ToColorref(uint32_t color) {
  return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
