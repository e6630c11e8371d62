// The plug-in's settings key in the current user's registry, as the tests set
// it before loading the library (the settings are read at load). Every test
// that writes the key deletes it again, so no setting leaks into another test.
#pragma once

#include <windows.h>

const char kSettingsKeyPath[] = "Software\\Larkmoor\\Susie\\Plug-in\\Dravello";

// "BL" bits.
const DWORD kLevelsInvert = 1;
const DWORD kLevelsIcons = 2;
const DWORD kLevelsSprites = 4;

inline void DeleteSettingsKey() { RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyPath); }

// Writes one REG_DWORD value, creating the key; false on failure.
inline bool WriteSettingsDword(const char* name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}
