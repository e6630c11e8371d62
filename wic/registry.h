// The registry mechanics of the DLL's registration, apart from what it
// registers: keys made along a path, values set and compared, trees removed,
// and lists of strings (REG_MULTI_SZ) that grow as needed. Every failure is
// the registry's own code (or ERROR_OUTOFMEMORY), handed back to the caller.
#pragma once

#include <windows.h>

// Called for every key that CreateKeyPath creates, with its path below the
// root; false stops it with ERROR_OUTOFMEMORY.
typedef bool (*KeyCreated)(const wchar_t* path, void* context);

// Opens root\path for reading and writing, creating the keys that are
// missing, each told to `created` (null: none told).
LONG CreateKeyPath(HKEY root, const wchar_t* path, KeyCreated created, void* context, HKEY* key);

// Sets a value of root\path (name null: the default value), creating the
// keys as CreateKeyPath does.
LONG SetRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type, const void* data,
                      DWORD size, KeyCreated created, void* context);

bool RegistryValueExists(HKEY root, const wchar_t* path, const wchar_t* name);
// Whether the value is text and holds `text` exactly.
bool RegistryTextIs(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text);
LONG DeleteRegistryValue(HKEY root, const wchar_t* path, const wchar_t* name);

// Removes a key with everything under it; a key that is not there is no
// failure.
LONG DeleteRegistryTree(HKEY root, const wchar_t* path);
// Removes a key that holds nothing (no value, no sub-key).
void DeleteKeyIfEmpty(HKEY root, const wchar_t* path);
bool RegistryKeyExists(HKEY root, const wchar_t* path);

// Strings one after the other, each with its end, as REG_MULTI_SZ holds
// them, in memory that grows as strings are added.
struct StringList {
  wchar_t* text;
  int used;  // characters of the strings with their ends
  int room;
};

const StringList kEmptyStringList = {nullptr, 0, 0};

bool StringListHas(const StringList& list, const wchar_t* entry);
// Adds `entry` unless the list has it; false when there is no memory for it.
bool StringListAdd(StringList* list, const wchar_t* entry);
void FreeStringList(StringList* list);
// Calls `each` for every string, in order; the list must not change meanwhile.
template <typename Each>
void ForEachString(const StringList& list, Each each) {
  for (int at = 0; at < list.used; at += static_cast<int>(wcslen(list.text + at)) + 1) each(list.text + at);
}

// The same from the last string to the first.
template <typename Each>
void ForEachStringBackwards(const StringList& list, Each each) {
  for (int end = list.used - 1; end >= 0;) {
    int start = end;
    while (start > 0 && list.text[start - 1] != L'\0') --start;
    each(list.text + start);
    end = start - 1;
  }
}

// Reads root\path's value `name` into an empty list; a value that is not
// there leaves it empty and is no failure.
LONG ReadStringList(HKEY root, const wchar_t* path, const wchar_t* name, StringList* list);
LONG WriteStringList(HKEY key, const wchar_t* name, const StringList& list);
