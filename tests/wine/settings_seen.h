// The settings as a user of the host meets them: in the information strings,
// in what is recognised, and in the indices and colours of a converted
// picture.
#pragma once

#include <stdint.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/wine/plugin_under_test.h"

struct SettingsSeen {
  std::string filter;    // GetPluginInfo 2
  std::string typeName;  // GetPluginInfo 3
  int icon;              // IsSupported of a 256-byte file
  int sprite;            // IsSupported of a 24-byte file
  // GetPicture of a masked 8 x 1 PGD in memory: levels 0, 1, 2, 3 shown,
  // then four transparent pixels.
  std::vector<int> indices;
  uint32_t transparentEntry;  // its palette entry 4, bytes blue, green, red, reserved
};

bool operator==(const SettingsSeen& a, const SettingsSeen& b);
std::ostream& operator<<(std::ostream& out, const SettingsSeen& seen);

// What the settings should show; `color` is blue in bits 0-7, green in 8-15
// and red in 16-23, the layout of the stored "TC".
SettingsSeen SeenWith(bool invert, uint32_t color, bool icons, bool sprites);
SettingsSeen SeenWithDefaults();

SettingsSeen ObserveSettings(const LoadedPlugin& plugin);

// Palette entry 4 of a converted icon (icon support must be on): an icon's
// recognition leaves that entry as the last recognition or the settings
// dialog left it.
uint32_t IconTransparentEntry(const LoadedPlugin& plugin);
// Converts an unmasked PGD, whose recognition sets palette entry 4 to black.
void ClearTransparentEntry(const LoadedPlugin& plugin);

// A file of `size` zero bytes in the test's temporary folder.
std::string ZeroFile(size_t size);
// Deletes those files and their folder.
void RemoveZeroFiles();
