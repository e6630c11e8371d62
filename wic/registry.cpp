/*
 * Wraps the Win32 registry calls so that a caller names a value by root, path and name and gets an
 * error code or a plain yes or no back. Setting a value goes through CreateKeyPath, which reports
 * the keys it makes, and deleting a value or a tree that is absent counts as done, so a removal
 * can be repeated. The string lists keep REG_MULTI_SZ's own layout in one buffer, so
 * ReadStringList and WriteStringList pass it to the registry without conversion. A list starts as
 * kEmptyStringList and ends with FreeStringList.
 */
#include "wic/registry.h"

#include <string.h>
#include <wchar.h>

#include "platform/platform.h"

// RegCreateKeyExW could make the whole path in one call but would tell only whether the last key
// is new, so the path is made level by level: for A\B\C the prefixes are A, A\B and A\B\C. Keys
// made before a failure stay, and on success the caller closes the handle.
LONG CreateKeyPath(HKEY root, const wchar_t* path, KeyCreated created, void* context, HKEY* key) {
  *key = nullptr;
  const size_t length = wcslen(path);
  wchar_t* prefix = reinterpret_cast<wchar_t*>(PlatformAllocBuffer((length + 1) * sizeof(wchar_t)));
  if (prefix == nullptr) return ERROR_OUTOFMEMORY;
  LONG result = ERROR_INVALID_PARAMETER;
  for (size_t end = 0; end <= length; ++end) {
    if (path[end] != L'\\' && path[end] != L'\0') continue;
    memcpy(prefix, path, end * sizeof(wchar_t));
    prefix[end] = L'\0';
    HKEY opened = nullptr;
    DWORD disposition = 0;
    result = RegCreateKeyExW(root, prefix, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                             &opened, &disposition);
    if (result != ERROR_SUCCESS) break;
    // The next level overwrites the prefix and the end of the function frees it, so the callback
    // has to copy a path it wants to keep. Parents are told before their children.
    if (disposition == REG_CREATED_NEW_KEY && created != nullptr && !created(prefix, context)) {
      RegCloseKey(opened);
      result = ERROR_OUTOFMEMORY;
      break;
    }
    if (end == length) {
      *key = opened;
      break;
    }
    RegCloseKey(opened);
  }
  PlatformFreeBuffer(reinterpret_cast<uint8_t*>(prefix));
  return result;
}

LONG SetRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type, const void* data,
                      DWORD size, KeyCreated created, void* context) {
  HKEY key = nullptr;
  LONG result = CreateKeyPath(root, path, created, context, &key);
  if (result != ERROR_SUCCESS) return result;
  result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return result;
}

bool RegistryValueExists(HKEY root, const wchar_t* path, const wchar_t* name) {
  return RegGetValueW(root, path, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// The size counts the closing end, so "image" must take 6 characters, 12 bytes, before the text is
// fetched at all. A failed allocation also answers false.
bool RegistryTextIs(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text) {
  const DWORD wanted = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
  DWORD size = 0;
  if (RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size != wanted)
    return false;
  wchar_t* held = reinterpret_cast<wchar_t*>(PlatformAllocBuffer(size));
  if (held == nullptr) return false;
  const bool same = RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, held, &size) == ERROR_SUCCESS &&
                    wcscmp(held, text) == 0;
  PlatformFreeBuffer(reinterpret_cast<uint8_t*>(held));
  return same;
}

LONG DeleteRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(root, path, 0, KEY_SET_VALUE, &key);
  if (result != ERROR_SUCCESS) return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
  result = RegDeleteValueW(key, name);
  RegCloseKey(key);
  return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

LONG DeleteRegistryTree(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WRITE | DELETE, &key);
  if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (result != ERROR_SUCCESS) return result;
  // With a null sub-key this empties the key but leaves the key itself, which RegDeleteKeyW then
  // removes by its path.
  result = RegDeleteTreeW(key, nullptr);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return result;
  result = RegDeleteKeyW(root, path);
  return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

// RegDeleteKeyW refuses a key with sub-keys but would take values along with it, so the count of
// values is what protects them.
void DeleteKeyIfEmpty(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subKeys = 1;
  DWORD values = 1;
  const LONG result = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                       nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  if (result == ERROR_SUCCESS && subKeys == 0 && values == 0) RegDeleteKeyW(root, path);
}

bool RegistryKeyExists(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The comparison minds case, though registry paths do not: two spellings of one key are two
// entries.
bool StringListHas(const StringList& list, const wchar_t* entry) {
  bool found = false;
  ForEachString(list, [&](const wchar_t* held) { found = found || wcscmp(held, entry) == 0; });
  return found;
}

namespace {

// Room for `characters` more and the list's closing end.
bool GrowStringList(StringList* list, int characters) {
  const int needed = list->used + characters + 1;
  if (needed <= list->room) return true;
  // Room doubles from 256, so a need of 300 characters gives 512.
  int room = list->room < 256 ? 256 : list->room;
  while (room < needed) room *= 2;
  wchar_t* text =
      reinterpret_cast<wchar_t*>(PlatformAllocBuffer(static_cast<uint64_t>(room) * sizeof(wchar_t)));
  if (text == nullptr) return false;
  // Only the counted characters move to the new buffer; the closing end lies past them, and the
  // caller writes it again.
  if (list->used > 0) memcpy(text, list->text, static_cast<size_t>(list->used) * sizeof(wchar_t));
  PlatformFreeBuffer(reinterpret_cast<uint8_t*>(list->text));
  list->text = text;
  list->room = room;
  return true;
}

}  // namespace

// Adding AB to an empty list stores A, B and an end, sets used to 3 and puts the list's closing
// end at index 3, outside the count, where the next entry overwrites it.
bool StringListAdd(StringList* list, const wchar_t* entry) {
  if (StringListHas(*list, entry)) return true;
  const int length = static_cast<int>(wcslen(entry));
  if (!GrowStringList(list, length + 1)) return false;
  memcpy(list->text + list->used, entry, (static_cast<size_t>(length) + 1) * sizeof(wchar_t));
  list->used += length + 1;
  list->text[list->used] = L'\0';
  return true;
}

void FreeStringList(StringList* list) {
  PlatformFreeBuffer(reinterpret_cast<uint8_t*>(list->text));
  *list = kEmptyStringList;
}

LONG ReadStringList(HKEY root, const wchar_t* path, const wchar_t* name, StringList* list) {
  DWORD size = 0;
  LONG result = RegGetValueW(root, path, name, RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &size);
  if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (result != ERROR_SUCCESS) return result;
  const int characters = static_cast<int>(size / sizeof(wchar_t));
  // Leaves room for the two ends written below. The second read still passes the size from the
  // first, so a value that grew in between fails with ERROR_MORE_DATA instead of being cut short.
  if (!GrowStringList(list, characters + 1)) return ERROR_OUTOFMEMORY;
  result = RegGetValueW(root, path, name, RRF_RT_REG_MULTI_SZ, nullptr, list->text, &size);
  if (result != ERROR_SUCCESS) return result;
  // The value ends with an empty string; the count here leaves it out.
  int used = static_cast<int>(size / sizeof(wchar_t));
  while (used > 0 && list->text[used - 1] == L'\0') --used;
  // For the strings A and B the value holds A, end, B, end, end: trimming leaves 3, the ends go to
  // 3 and 4, and used becomes 4. A value of nothing but ends gives 0.
  list->text[used] = L'\0';
  list->text[used + 1] = L'\0';
  list->used = used > 0 ? used + 1 : 0;
  return ERROR_SUCCESS;
}

LONG WriteStringList(HKEY key, const wchar_t* name, const StringList& list) {
  static const wchar_t kNone[2] = {L'\0', L'\0'};
  // An empty list may have no buffer, so the single closing end written for it comes from kNone.
  const wchar_t* text = list.used > 0 ? list.text : kNone;
  return RegSetValueExW(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(text),
                        static_cast<DWORD>((list.used + 1) * sizeof(wchar_t)));
}
