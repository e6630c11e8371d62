// The settings in the current user's registry, and the library's load hook
// that reads them.
#pragma once

#include <windows.h>

#include "settings/plugin_settings.h"

// The library's instance handle, for finding the dialog template.
extern HINSTANCE moduleInstance;

// Reads the stored settings into PluginSettings; what is missing or malformed
// keeps its value.
void LoadSettings();
// Writes `settings` to the registry; failures are silent.
void SaveSettings(const PluginSettingsRecord& settings);
