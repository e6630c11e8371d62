// The image plug-in's settings store: the library's load hook, which reads
// the stored settings (settings/stored_settings.h) into PluginSettings.
#pragma once

#include <windows.h>

#include "settings/plugin_settings.h"
#include "settings/stored_settings.h"

// The library's instance handle, for finding the dialog template.
extern HINSTANCE moduleInstance;

// Reads the stored settings into PluginSettings; what is missing or malformed
// keeps its value.
void LoadSettings();
