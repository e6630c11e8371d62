// DllRegisterServer and DllUnregisterServer, for regsvr32: the registration
// table (wic/registration_table.h) written with the registry mechanics
// (wic/registry.h).
//
// Where: for the current user (HKEY_CURRENT_USER\Software\Classes), which
// needs no administrator, unless regsvr32 runs as administrator, or the
// system's class view (HKEY_CLASSES_ROOT, where COM and WIC look for
// classes) does not show the user's own classes; then for all users
// (HKEY_LOCAL_MACHINE\Software\Classes). Unregistering removes the
// registration from both places.
//
// The own keys are removed whole. In the shared keys a value is written only
// where none is, and the registration keeps a list of every value and key it
// added there (DravelloAdded in the decoder's class), so that unregistering
// removes exactly those, while they still hold what it wrote, and leaves
// whatever another program wrote.
#include <shlobj.h>
#include <wchar.h>
#include <windows.h>

#include "platform/platform.h"
#include "wic/module.h"
#include "wic/registration_table.h"
#include "wic/registry.h"

namespace {

const wchar_t kRecordValue[] = L"DravelloAdded";
// A key that is written for the current user and looked for in the
// system's class view, to learn whether that view shows the user's classes.
const wchar_t kViewProbe[] = L"Dravello.UserClassesProbe";

const int kPathText = kRegistrationKeyText;
const int kEntryText = 2 * kPathText + 8;

// The table's ASCII as UTF-16.
void Widen(const char* text, wchar_t* wide, int room) {
  int at = 0;
  for (; text[at] != '\0' && at < room - 1; ++at) wide[at] = static_cast<unsigned char>(text[at]);
  wide[at] = L'\0';
}

// The table, once for a registration, its texts in UTF-16.
struct Table {
  RegistrationEntry entries[kRegistrationEntriesMost];
  int count;
  wchar_t own[kOwnKeyCount][kPathText];
  wchar_t keys[kRegistrationEntriesMost][kPathText];
  wchar_t names[kRegistrationEntriesMost][kPathText];
  wchar_t texts[kRegistrationEntriesMost][kRegistrationValueText];
};

bool LoadTable(Table* table) {
  table->count = RegistrationEntries(DRAVELLO_VERSION, table->entries);
  if (table->count < 0) return false;
  const OwnKeys own = RegistrationOwnKeys();
  for (int i = 0; i < kOwnKeyCount; ++i) Widen(own.key[i], table->own[i], kPathText);
  for (int i = 0; i < table->count; ++i) {
    const RegistrationEntry& entry = table->entries[i];
    Widen(entry.key, table->keys[i], kPathText);
    Widen(entry.name == nullptr ? "" : entry.name, table->names[i], kPathText);
    Widen(entry.text, table->texts[i], kRegistrationValueText);
  }
  return true;
}

const wchar_t* NameOf(const Table& table, int i) {
  return table.entries[i].name == nullptr ? nullptr : table.names[i];
}

Table* NewTable() {
  Table* table = reinterpret_cast<Table*>(PlatformAllocBuffer(sizeof(Table)));
  if (table != nullptr && !LoadTable(table)) {
    PlatformFreeBuffer(reinterpret_cast<uint8_t*>(table));
    return nullptr;
  }
  return table;
}

void FreeTable(Table* table) { PlatformFreeBuffer(reinterpret_cast<uint8_t*>(table)); }

bool StartsWith(const wchar_t* path, const wchar_t* start) {
  const size_t length = wcslen(start);
  return _wcsnicmp(path, start, length) == 0 && (path[length] == L'\0' || path[length] == L'\\');
}

bool UnderOwnKey(const Table& table, const wchar_t* path) {
  for (const wchar_t* own : table.own)
    if (StartsWith(path, own)) return true;
  return false;
}

// What registration added to the shared keys, as "K<tab>KEY" for a key it
// created and "V<tab>KEY<tab>NAME" for a value it wrote.
struct Record {
  const Table* table;
  StringList list;
};

bool RecordKey(const wchar_t* path, void* context) {
  Record* record = static_cast<Record*>(context);
  if (UnderOwnKey(*record->table, path)) return true;
  wchar_t entry[kEntryText];
  swprintf(entry, kEntryText, L"K\t%ls", path);
  return StringListAdd(&record->list, entry);
}

void ValueEntry(const wchar_t* key, const wchar_t* name, wchar_t* entry) {
  swprintf(entry, kEntryText, L"V\t%ls\t%ls", key, name == nullptr ? L"" : name);
}

// Writes entry i; the keys it creates go into the record.
LONG WriteEntry(HKEY root, const Table& table, int i, const wchar_t* modulePath, Record* record) {
  const RegistrationEntry& entry = table.entries[i];
  const wchar_t* key = table.keys[i];
  const wchar_t* name = NameOf(table, i);
  switch (entry.type) {
    case kRegistrationKey: {
      HKEY opened = nullptr;
      const LONG result = CreateKeyPath(root, key, RecordKey, record, &opened);
      if (result == ERROR_SUCCESS) RegCloseKey(opened);
      return result;
    }
    case kRegistrationText:
    case kRegistrationModulePath: {
      const wchar_t* text = entry.type == kRegistrationText ? table.texts[i] : modulePath;
      return SetRegistryValue(root, key, name, REG_SZ, text,
                              static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)), RecordKey, record);
    }
    case kRegistrationNumber: {
      const DWORD number = entry.number;
      return SetRegistryValue(root, key, name, REG_DWORD, &number, sizeof number, RecordKey, record);
    }
    case kRegistrationBytes:
      return SetRegistryValue(root, key, name, REG_BINARY, entry.bytes, static_cast<DWORD>(entry.byteCount),
                              RecordKey, record);
  }
  return ERROR_INVALID_PARAMETER;
}

LONG ReadRecord(HKEY root, const Table& table, Record* record) {
  return ReadStringList(root, table.own[0], kRecordValue, &record->list);
}

LONG WriteRecordAt(HKEY decoder, const Record& record) {
  return WriteStringList(decoder, kRecordValue, record.list);
}

LONG WriteRecord(HKEY root, const Table& table, const Record& record) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(root, table.own[0], 0, KEY_WRITE, &key);
  if (result != ERROR_SUCCESS) return result;
  result = WriteRecordAt(key, record);
  RegCloseKey(key);
  return result;
}

// The DLL's own path, for InprocServer32.
bool ModulePath(wchar_t* path, DWORD characters) {
  const DWORD length = GetModuleFileNameW(wicModule, path, characters);
  return length > 0 && length < characters;
}

// The decoder's class of the other bitness's DLL under `root`, opened for
// writing, when that DLL is registered there as well; else null. WOW64 keeps
// the 32-bit CLSID tree apart (the 64-bit view shows it as Wow6432Node),
// while the extensions' keys are one for both.
HKEY OpenOtherBitnessDecoder(HKEY root, const Table& table) {
  HKEY key = nullptr;
#ifdef _WIN64
  wchar_t path[kPathText + 16];
  swprintf(path, kPathText + 16, L"Wow6432Node\\%ls", table.own[0]);
  if (RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return nullptr;
#else
  BOOL wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64 ||
      RegOpenKeyExW(root, table.own[0], 0, KEY_READ | KEY_WRITE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return nullptr;
#endif
  wchar_t server[MAX_PATH + 1];
  wchar_t ours[MAX_PATH + 1];
  DWORD bytes = sizeof server;
  const bool another = RegGetValueW(key, L"InprocServer32", nullptr, RRF_RT_REG_SZ, nullptr, server,
                                    &bytes) == ERROR_SUCCESS &&
                       ModulePath(ours, MAX_PATH + 1) && _wcsicmp(server, ours) != 0;
  if (!another) {
    RegCloseKey(key);
    return nullptr;
  }
  return key;
}

// While the other bitness's DLL stays registered, what this one added to the
// shared keys is still in use: those entries move to the other's record, so
// that whichever DLL is unregistered last removes them. The entries under
// CLSID stay here, since that tree is this bitness's own.
LONG HandOverSharedEntries(HKEY root, const Table& table, Record* record) {
  HKEY other = OpenOtherBitnessDecoder(root, table);
  if (other == nullptr) return ERROR_SUCCESS;
  Record theirs = {&table, kEmptyStringList};
  Record kept = {&table, kEmptyStringList};
  LONG result = ReadStringList(other, nullptr, kRecordValue, &theirs.list);
  if (result == ERROR_SUCCESS)
    ForEachString(record->list, [&](const wchar_t* entry) {
      if (result == ERROR_SUCCESS &&
          !StringListAdd(StartsWith(entry + 2, L"CLSID") ? &kept.list : &theirs.list, entry))
        result = ERROR_OUTOFMEMORY;
    });
  if (result == ERROR_SUCCESS) result = WriteRecordAt(other, theirs);
  if (result == ERROR_SUCCESS) {
    FreeStringList(&record->list);
    record->list = kept.list;
    kept.list = kEmptyStringList;
  }
  FreeStringList(&theirs.list);
  FreeStringList(&kept.list);
  RegCloseKey(other);
  return result;
}

LONG DeleteOwnKeys(HKEY root, const Table& table) {
  LONG result = ERROR_SUCCESS;
  // The category's entry first: it lies outside the decoder's class.
  for (int i = kOwnKeyCount - 1; i >= 0 && result == ERROR_SUCCESS; --i)
    result = DeleteRegistryTree(root, table.own[i]);
  return result;
}

// Removes the registration under one classes root: the values it added to
// shared keys (while they still hold what it wrote), its own keys, then the
// keys it created, where they are empty.
LONG Unregister(HKEY root, const Table& table) {
  Record record = {&table, kEmptyStringList};
  LONG result = ReadRecord(root, table, &record);
  if (result == ERROR_SUCCESS) result = HandOverSharedEntries(root, table, &record);
  if (result != ERROR_SUCCESS) {
    FreeStringList(&record.list);
    return result;
  }

  for (int i = 0; i < table.count; ++i) {
    if (table.entries[i].place != kRegistrationShared || table.entries[i].type != kRegistrationText) continue;
    wchar_t entry[kEntryText];
    ValueEntry(table.keys[i], NameOf(table, i), entry);
    if (StringListHas(record.list, entry) &&
        RegistryTextIs(root, table.keys[i], NameOf(table, i), table.texts[i]))
      result = DeleteRegistryValue(root, table.keys[i], NameOf(table, i));
    if (result != ERROR_SUCCESS) break;
  }
  if (result == ERROR_SUCCESS) result = DeleteOwnKeys(root, table);

  // The created keys, the deepest (the last created) first.
  if (result == ERROR_SUCCESS)
    ForEachStringBackwards(record.list, [&](const wchar_t* entry) {
      if (entry[0] == L'K' && entry[1] == L'\t') DeleteKeyIfEmpty(root, entry + 2);
    });
  FreeStringList(&record.list);
  return result;
}

// `view` is where another program's value would be seen: the system's class
// view for a registration of the current user, the root itself otherwise.
LONG Register(HKEY root, HKEY view, const Table& table) {
  wchar_t modulePath[MAX_PATH + 1];
  if (!ModulePath(modulePath, MAX_PATH + 1)) return ERROR_FILENAME_EXCED_RANGE;
  // A registration over an earlier one keeps the earlier list: what it added
  // is still this DLL's to remove.
  Record record = {&table, kEmptyStringList};
  LONG result = ReadRecord(root, table, &record);
  if (result == ERROR_SUCCESS) result = DeleteOwnKeys(root, table);
  for (int i = 0; i < table.count && result == ERROR_SUCCESS; ++i) {
    if (table.entries[i].place == kRegistrationOwn) {
      result = WriteEntry(root, table, i, modulePath, &record);
      continue;
    }
    if (RegistryValueExists(view, table.keys[i], NameOf(table, i))) continue;
    result = WriteEntry(root, table, i, modulePath, &record);
    wchar_t entry[kEntryText];
    ValueEntry(table.keys[i], NameOf(table, i), entry);
    if (result == ERROR_SUCCESS && !StringListAdd(&record.list, entry)) result = ERROR_OUTOFMEMORY;
  }
  if (result == ERROR_SUCCESS) result = WriteRecord(root, table, record);
  FreeStringList(&record.list);
  return result;
}

bool RunningElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation;
  DWORD size = 0;
  const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                        elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}

// Whether a key written under the current user's classes shows in the
// system's class view (it does on Windows; Wine's view holds the machine's
// classes alone).
bool ClassViewShowsUserClasses(HKEY userClasses) {
  HKEY probe = nullptr;
  if (RegCreateKeyExW(userClasses, kViewProbe, 0, nullptr, REG_OPTION_VOLATILE, KEY_READ, nullptr, &probe,
                      nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(probe);
  const bool shown = RegistryKeyExists(HKEY_CLASSES_ROOT, kViewProbe);
  RegDeleteKeyW(userClasses, kViewProbe);
  return shown;
}

LONG OpenClasses(HKEY hive, REGSAM access, HKEY* classes) {
  return RegOpenKeyExW(hive, L"Software\\Classes", 0, access, classes);
}

// Whether any of the DLL's own keys is under the classes root.
bool HoldsOwnKeys(HKEY root, const Table& table) {
  for (const wchar_t* path : table.own)
    if (RegistryKeyExists(root, path)) return true;
  return false;
}

void TellShell() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

LONG RegisterWithTable(const Table& table) {
  HKEY user = nullptr;
  DWORD disposition = 0;
  if (!RunningElevated() &&
      RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE | DELETE, nullptr, &user, &disposition) == ERROR_SUCCESS) {
    if (ClassViewShowsUserClasses(user)) {
      const LONG result = Register(user, HKEY_CLASSES_ROOT, table);
      RegCloseKey(user);
      return result;
    }
    // Nothing of an earlier registration stays where it would not be used.
    const LONG result = Unregister(user, table);
    RegCloseKey(user);
    if (result != ERROR_SUCCESS) return result;
    if (disposition == REG_CREATED_NEW_KEY) RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Classes");
  }
  HKEY machine = nullptr;
  LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_READ | KEY_WRITE | DELETE, nullptr, &machine, nullptr);
  if (result == ERROR_SUCCESS) {
    result = Register(machine, machine, table);
    RegCloseKey(machine);
  }
  return result;
}

LONG UnregisterWithTable(const Table& table) {
  LONG result = ERROR_SUCCESS;
  HKEY classes = nullptr;
  if (OpenClasses(HKEY_CURRENT_USER, KEY_READ | KEY_WRITE | DELETE, &classes) == ERROR_SUCCESS) {
    result = Unregister(classes, table);
    RegCloseKey(classes);
  }
  if (OpenClasses(HKEY_LOCAL_MACHINE, KEY_READ, &classes) == ERROR_SUCCESS) {
    const bool registered = HoldsOwnKeys(classes, table);
    RegCloseKey(classes);
    // A registration for all users is removed by an administrator; for
    // anyone else regsvr32 reports the refusal.
    if (registered) {
      LONG machineResult = OpenClasses(HKEY_LOCAL_MACHINE, KEY_READ | KEY_WRITE | DELETE, &classes);
      if (machineResult == ERROR_SUCCESS) {
        machineResult = Unregister(classes, table);
        RegCloseKey(classes);
      }
      if (result == ERROR_SUCCESS) result = machineResult;
    }
  }
  return result;
}

// Runs `step` with the table, then tells the shell.
HRESULT WithTable(LONG (*step)(const Table&)) {
  Table* table = NewTable();
  if (table == nullptr) return E_OUTOFMEMORY;
  const LONG result = step(*table);
  FreeTable(table);
  TellShell();
  return HRESULT_FROM_WIN32(result);
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() { return WithTable(RegisterWithTable); }

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() { return WithTable(UnregisterWithTable); }
