/*
 * Holds the settings in force; ApplyPluginSettings and CurrentPluginSettings take the shared-state
 * lock, so a copy never mixes old and new fields.
 */
#include "settings/plugin_settings.h"

#include "formats/probe_image.h"
#include "platform/platform.h"

PluginSettingsRecord PluginSettings = kDefaultPluginSettings;

void ResetPluginSettings() { PluginSettings = kDefaultPluginSettings; }

void ApplyPluginSettings(const PluginSettingsRecord& chosen) {
  PlatformLockSharedState();
  PluginSettings = chosen;
  // Inside the lock, so that record and palette change together.
  SetTransparentPaletteEntry(chosen.transparentColor);
  PlatformUnlockSharedState();
}

PluginSettingsRecord CurrentPluginSettings() {
  PlatformLockSharedState();
  const PluginSettingsRecord settings = PluginSettings;
  PlatformUnlockSharedState();
  return settings;
}
