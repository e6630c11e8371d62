/*
 * Gives the tests a private HKEY_CURRENT_USER and the means to fill and inspect the settings key
 * in it. IsolateUserRegistry redirects the predefined key for the whole process to a key of the
 * test's own, so the code under test and the helpers here meet in the same place. Storing and
 * reading therefore belong between that call and RestoreUserRegistry, which undoes the redirection
 * and deletes the tree. Values travel as StoredValue, which can also stand for a value that is
 * absent.
 */
#include "tests/wine/settings_registry.h"

#include <stdio.h>

const char kSettingsRegistryPath[] = "Software\\Larkmoor\\Susie\\Plug-in\\Dravello";

namespace {

const char kTestRootParent[] = "Software\\Dravello tests";

// Relative to the real HKEY_CURRENT_USER, and kept for the deletion in RestoreUserRegistry.
std::string testRootPath;
HKEY testRoot = nullptr;

}  // namespace

// Process 1234 gets "Software\Dravello tests\1234", so test programs running side by side do not
// share a key.
bool IsolateUserRegistry() {
  char path[96];
  snprintf(path, sizeof path, "%s\\%lu", kTestRootParent, GetCurrentProcessId());
  testRootPath = path;
  // Clears what an earlier process with the same id may have left, so the test starts empty. It
  // must come before the redirection, while the path still leads to the real key.
  RegDeleteTreeA(HKEY_CURRENT_USER, testRootPath.c_str());
  if (RegCreateKeyExA(HKEY_CURRENT_USER, testRootPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &testRoot, nullptr) != ERROR_SUCCESS)
    return false;
  return RegOverridePredefKey(HKEY_CURRENT_USER, testRoot) == ERROR_SUCCESS;
}

void RestoreUserRegistry() {
  // First of all: with the redirection still on, the deletions below would look for the path
  // inside the test's own root.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  if (testRoot != nullptr) RegCloseKey(testRoot);
  testRoot = nullptr;
  RegDeleteTreeA(HKEY_CURRENT_USER, testRootPath.c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, kTestRootParent);  // only when no other test program uses it
}

bool operator==(const StoredValue& a, const StoredValue& b) {
  if (a.present != b.present) return false;
  // Two absent values are equal whatever their type and data hold.
  return !a.present || (a.type == b.type && a.data == b.data);
}

// DwordValue(3) prints as "type 4, 4 bytes: 03 00 00 00".
std::ostream& operator<<(std::ostream& out, const StoredValue& value) {
  if (!value.present) return out << "(absent)";
  out << "type " << value.type << ", " << value.data.size() << " bytes:";
  char hex[4];
  for (BYTE b : value.data) {
    snprintf(hex, sizeof hex, " %02X", b);
    out << hex;
  }
  return out;
}

StoredValue Absent() { return StoredValue{false, 0, {}}; }

// The registry keeps a REG_DWORD low byte first, so 0x00C8280A becomes 0A 28 C8 00 and compares
// equal to the bytes read back.
StoredValue DwordValue(DWORD value) {
  return StoredValue{true,
                     REG_DWORD,
                     {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                      static_cast<BYTE>(value >> 24)}};
}

// Type and data are written as given, without a check that they fit together, so a test can also
// store a value of an unexpected type or size.
bool StoreValue(const char* name, DWORD type, const std::vector<BYTE>& data) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsRegistryPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG result = RegSetValueExA(key, name, 0, type, data.empty() ? nullptr : data.data(),
                                     static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

bool StoreDword(const char* name, DWORD value) {
  const StoredValue dword = DwordValue(value);
  return StoreValue(name, REG_DWORD, dword.data);
}

void StoreSettings(const std::vector<std::pair<std::string, StoredValue>>& values) {
  for (const auto& value : values) {
    // An absent entry is skipped; it does not delete a value already there.
    if (value.second.present) StoreValue(value.first.c_str(), value.second.type, value.second.data);
  }
}

bool SettingsKeyExists() {
  HKEY key = nullptr;
  // Opening, unlike RegCreateKeyExA, does not create the key, so asking leaves no trace.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsRegistryPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

StoredValue ReadStoredValue(const char* name) {
  StoredValue value = Absent();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsRegistryPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return value;
  DWORD type = 0;
  DWORD size = 0;
  // The first query only asks for the size, the second fetches the data. A missing key, a missing
  // value or a failed query leaves present false, which equals Absent().
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    value.data.resize(size);
    if (RegQueryValueExA(key, name, nullptr, &type, value.data.data(), &size) == ERROR_SUCCESS) {
      value.present = true;
      value.type = type;
      value.data.resize(size);
    }
  }
  RegCloseKey(key);
  return value;
}

std::vector<std::string> StoredValueNames() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsRegistryPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return names;
  for (DWORD index = 0;; ++index) {
    char name[256];
    // RegEnumValueA replaces length with that of the name found, so the full buffer size is set
    // again for each value.
    DWORD length = sizeof name;
    if (RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  RegCloseKey(key);
  return names;
}
