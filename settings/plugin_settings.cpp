#include "settings/plugin_settings.h"

PluginSettingsRecord PluginSettings = {true, kDefaultTransparentColor, false, false};

void ResetPluginSettings() {
  PluginSettings.invertLevels = true;
  PluginSettings.transparentColor = kDefaultTransparentColor;
  PluginSettings.iconSupport = false;
  PluginSettings.spriteSupport = false;
}
