// The registry as the settings tests see it. Each test points the process's
// HKEY_CURRENT_USER at an empty key of its own, so that it starts from a
// registry without settings and leaves the prefix's real settings (and any
// other test program running beside it) alone.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

extern const char kSettingsRegistryPath[];

// Redirects HKEY_CURRENT_USER of this process to a fresh, empty key.
bool IsolateUserRegistry();
// Undoes the redirection and deletes the test's key with everything in it.
void RestoreUserRegistry();

struct StoredValue {
  bool present;
  DWORD type;
  std::vector<BYTE> data;
};

bool operator==(const StoredValue& a, const StoredValue& b);
std::ostream& operator<<(std::ostream& out, const StoredValue& value);

StoredValue Absent();
StoredValue DwordValue(DWORD value);

// Writes a value of any type under the settings key, creating the key.
bool StoreValue(const char* name, DWORD type, const std::vector<BYTE>& data);
bool StoreDword(const char* name, DWORD value);
void StoreSettings(const std::vector<std::pair<std::string, StoredValue>>& values);

bool SettingsKeyExists();
StoredValue ReadStoredValue(const char* name);
std::vector<std::string> StoredValueNames();
