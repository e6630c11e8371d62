// The settings as the current user's registry keeps them: the one key that
// the image plug-in and the WIC decoder both read.
#pragma once

#include "settings/plugin_settings.h"

// Overwrites `settings` with what the key holds; a value that is missing or
// malformed keeps its field as it was.
void ReadStoredSettings(PluginSettingsRecord* settings);
// Writes `settings` to the key, creating it; failures are silent.
void SaveSettings(const PluginSettingsRecord& settings);
