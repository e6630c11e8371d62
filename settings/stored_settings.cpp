// The settings in the current user's registry: "TC", the transparent colour,
// and "BL", the inversion and the icon and sprite switches.
#include "settings/stored_settings.h"

#include <windows.h>

namespace {

const char kSettingsKey[] = "Software\\Larkmoor\\Susie\\Plug-in\\Dravello";
const char kColorValue[] = "TC";
const char kLevelsValue[] = "BL";

const DWORD kInvertBit = 1;
const DWORD kIconBit = 2;
const DWORD kSpriteBit = 4;

// True when the value exists as a 4-byte REG_DWORD; then *value holds it.
bool QueryDword(HKEY key, const char* name, DWORD* value) {
  DWORD type = 0;
  DWORD data = 0;
  // The size goes in as the capacity of data and comes back as the byte count stored, so a longer
  // value makes the query fail instead of overrunning data.
  DWORD size = sizeof data;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS)
    return false;
  // The query also succeeds for other types and for shorter values, so both are checked before the
  // caller's variable is touched.
  if (type != REG_DWORD || size != sizeof data) return false;
  *value = data;
  return true;
}

void SetDword(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

void ReadStoredSettings(PluginSettingsRecord* settings) {
  HKEY key = nullptr;
  // Without the key every field stays as it was, so the caller fills in its defaults first.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD value = 0;
  if (QueryDword(key, kColorValue, &value)) settings->transparentColor = value;
  // The three switches share one value and are replaced together or not at all: 5 turns inversion
  // and sprites on and icons off. Higher bits are ignored.
  if (QueryDword(key, kLevelsValue, &value)) {
    settings->invertLevels = (value & kInvertBit) != 0;
    settings->iconSupport = (value & kIconBit) != 0;
    settings->spriteSupport = (value & kSpriteBit) != 0;
  }
  RegCloseKey(key);
}

void SaveSettings(const PluginSettingsRecord& settings) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  SetDword(key, kColorValue, settings.transparentColor);
  // Starts from zero, so no bits of an earlier value survive.
  DWORD levels = 0;
  if (settings.spriteSupport) levels += kSpriteBit;
  if (settings.iconSupport) levels += kIconBit;
  if (settings.invertLevels) levels += kInvertBit;
  SetDword(key, kLevelsValue, levels);
  RegCloseKey(key);
}
