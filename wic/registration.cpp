// DllRegisterServer and DllUnregisterServer, for regsvr32.
//
// Where: for the current user (HKEY_CURRENT_USER\Software\Classes), which
// needs no administrator, unless regsvr32 runs as administrator, or the
// system's class view (HKEY_CLASSES_ROOT, where COM and WIC look for
// classes) does not show the user's own classes; then for all users
// (HKEY_LOCAL_MACHINE\Software\Classes). Unregistering removes the
// registration from both places.
//
// What: the decoder's class with its WIC entries (container format, pixel
// format, patterns, extensions, MIME types), its entry in WIC's category of
// decoders, and the thumbnail handler's class. These keys are ours alone and
// are removed whole. Beside them, in keys other programs may share (the
// extensions' keys: their MIME type, the pictures' PerceivedType and
// Windows' photo preview, the thumbnail handler of pictures and packs), a
// value is written
// only where none is, and the registration keeps a list of every value and
// key it added there, so that unregistering removes exactly those and leaves
// whatever another program wrote.
#include <shlobj.h>
#include <wchar.h>
#include <windows.h>

#include "wic/module.h"
#include "wic/wic_ids.h"

namespace {

const wchar_t kDecodersCategory[] = L"{7ED96837-96F0-4812-B211-F13C24117ED3}";
const wchar_t kIndexedFormat[] = L"{6FDDC324-4E03-4BFE-B185-3D77768DC904}";  // 8bppIndexed
const wchar_t kDecoderName[] = L"Dravello P/ECE picture decoder";
const wchar_t kThumbnailName[] = L"Dravello P/ECE thumbnail handler";
// The shell's key for a type's thumbnail handler: IThumbnailProvider's id.
const wchar_t kThumbnailHandlerKey[] = L"ShellEx\\{E357FCCD-A995-4576-B01F-234630154E96}";
// The same for the preview pane's handler (IPreviewHandler's id), and
// Windows' photo preview, which shows a picture through its WIC decoder.
const wchar_t kPreviewHandlerKey[] = L"ShellEx\\{8895B1C6-B41F-4C1C-A562-0D564250836F}";
const wchar_t kPhotoPreview[] = L"{FFE2A43C-56B9-4BF5-9A79-CC6D4285608A}";
const wchar_t kVendorName[] = L"Larkmoor";
const wchar_t kRecordValue[] = L"DravelloAdded";
// A key that is written for the current user and looked for in the
// system's class view, to learn whether that view shows the user's classes.
const wchar_t kViewProbe[] = L"Dravello.UserClassesProbe";

const int kGuidText = 39;
const int kPathText = 160;
const int kRecordText = 16384;

// The files that get thumbnails, with their MIME types; the pictures, which
// the decoder opens, are images.
struct FileType {
  const wchar_t* extension;
  const wchar_t* contentType;
  bool picture;
};

const FileType kFileTypes[] = {
    {L".pgd", L"image/x-pece-pgd", true},        {L".pid", L"image/x-pece-pid", true},
    {L".psp", L"image/x-pece-psp", true},        {L".fpk", L"application/x-pece-fpk", false},
    {L".par", L"application/x-pece-par", false}, {L".pva", L"application/x-pece-pva", false},
};
const int kFileTypeCount = sizeof kFileTypes / sizeof kFileTypes[0];

// One value of a shared key: the key, its name (empty: the default value)
// and the text it holds.
struct SharedValue {
  wchar_t key[kPathText];
  const wchar_t* name;
  wchar_t data[kPathText];
};

const int kSharedValueCount = 4 * kFileTypeCount;

void GuidText(REFGUID guid, wchar_t* text) { StringFromGUID2(guid, text, kGuidText); }

int SharedValues(SharedValue* values) {
  int count = 0;
  for (const FileType& type : kFileTypes) {
    SharedValue& content = values[count++];
    wcscpy(content.key, type.extension);
    content.name = L"Content Type";
    wcscpy(content.data, type.contentType);
    if (type.picture) {
      SharedValue& perceived = values[count++];
      wcscpy(perceived.key, type.extension);
      perceived.name = L"PerceivedType";
      wcscpy(perceived.data, L"image");
      SharedValue& preview = values[count++];
      swprintf(preview.key, kPathText, L"%ls\\%ls", type.extension, kPreviewHandlerKey);
      preview.name = nullptr;
      wcscpy(preview.data, kPhotoPreview);
    }
    SharedValue& thumbnails = values[count++];
    swprintf(thumbnails.key, kPathText, L"%ls\\%ls", type.extension, kThumbnailHandlerKey);
    thumbnails.name = nullptr;
    GuidText(kThumbnailClassId, thumbnails.data);
  }
  return count;
}

// The keys that belong to this DLL alone, under a classes root.
struct OwnKeys {
  wchar_t decoder[kPathText];
  wchar_t category[kPathText];
  wchar_t thumbnails[kPathText];
};

OwnKeys OwnKeysOf() {
  wchar_t decoder[kGuidText];
  wchar_t thumbnails[kGuidText];
  GuidText(kDecoderClassId, decoder);
  GuidText(kThumbnailClassId, thumbnails);
  OwnKeys keys;
  swprintf(keys.decoder, kPathText, L"CLSID\\%ls", decoder);
  swprintf(keys.category, kPathText, L"CLSID\\%ls\\Instance\\%ls", kDecodersCategory, decoder);
  swprintf(keys.thumbnails, kPathText, L"CLSID\\%ls", thumbnails);
  return keys;
}

// What registration added to the shared keys, as "K<tab>KEY" for a key it
// created and "V<tab>KEY<tab>NAME" for a value it wrote, one to a string, as
// a REG_MULTI_SZ holds them.
struct Record {
  wchar_t text[kRecordText];
  int used;  // characters of the strings with their ends, without the list's closing one
};

bool RecordHas(const Record& record, const wchar_t* entry) {
  for (int at = 0; at < record.used; at += static_cast<int>(wcslen(record.text + at)) + 1)
    if (wcscmp(record.text + at, entry) == 0) return true;
  return false;
}

void RecordAdd(Record* record, const wchar_t* entry) {
  const int length = static_cast<int>(wcslen(entry));
  if (RecordHas(*record, entry) || record->used + length + 2 > kRecordText) return;
  wcscpy(record->text + record->used, entry);
  record->used += length + 1;
  record->text[record->used] = L'\0';
}

void KeyEntry(const wchar_t* key, wchar_t* entry) { swprintf(entry, 2 * kPathText, L"K\t%ls", key); }

void ValueEntry(const wchar_t* key, const wchar_t* name, wchar_t* entry) {
  swprintf(entry, 2 * kPathText, L"V\t%ls\t%ls", key, name);
}

// The record kept in the decoder's class: `key` with `path` below it (null:
// `key` itself).
bool ReadRecordAt(HKEY key, const wchar_t* path, Record* record) {
  record->used = 0;
  record->text[0] = L'\0';
  DWORD size = sizeof record->text - 2 * sizeof(wchar_t);
  DWORD type = 0;
  if (RegGetValueW(key, path, kRecordValue, RRF_RT_REG_MULTI_SZ, &type, record->text, &size) != ERROR_SUCCESS)
    return false;
  int used = static_cast<int>(size / sizeof(wchar_t));
  // The list ends with an empty string; the count here leaves it out.
  while (used > 0 && record->text[used - 1] == L'\0') --used;
  record->text[used] = L'\0';
  record->text[used + 1] = L'\0';
  record->used = used > 0 ? used + 1 : 0;
  return true;
}

bool ReadRecord(HKEY root, const OwnKeys& own, Record* record) {
  return ReadRecordAt(root, own.decoder, record);
}

bool StartsWith(const wchar_t* path, const wchar_t* start) {
  const size_t length = wcslen(start);
  return _wcsnicmp(path, start, length) == 0 && (path[length] == L'\0' || path[length] == L'\\');
}

// Opens root\path for writing, creating the keys that are missing; those it
// creates outside the DLL's own keys go into the record.
LONG CreateKeyPath(HKEY root, const wchar_t* path, Record* record, HKEY* key) {
  const OwnKeys own = OwnKeysOf();
  wchar_t prefix[kPathText];
  const size_t length = wcslen(path);
  for (size_t end = 0; end <= length; ++end) {
    if (path[end] != L'\\' && path[end] != L'\0') continue;
    wcsncpy(prefix, path, end);
    prefix[end] = L'\0';
    HKEY opened = nullptr;
    DWORD disposition = 0;
    const LONG result = RegCreateKeyExW(root, prefix, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_READ | KEY_WRITE, nullptr, &opened, &disposition);
    if (result != ERROR_SUCCESS) return result;
    if (disposition == REG_CREATED_NEW_KEY && !StartsWith(prefix, own.decoder) &&
        !StartsWith(prefix, own.category) && !StartsWith(prefix, own.thumbnails)) {
      wchar_t entry[2 * kPathText];
      KeyEntry(prefix, entry);
      RecordAdd(record, entry);
    }
    if (end == length) {
      *key = opened;
      return ERROR_SUCCESS;
    }
    RegCloseKey(opened);
  }
  return ERROR_INVALID_PARAMETER;
}

LONG SetValue(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type, const void* data, DWORD size,
              Record* record) {
  HKEY key = nullptr;
  LONG result = CreateKeyPath(root, path, record, &key);
  if (result != ERROR_SUCCESS) return result;
  result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return result;
}

LONG SetText(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text, Record* record) {
  return SetValue(root, path, name, REG_SZ, text, static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)),
                  record);
}

LONG SetNumber(HKEY root, const wchar_t* path, const wchar_t* name, DWORD number, Record* record) {
  return SetValue(root, path, name, REG_DWORD, &number, sizeof number, record);
}

// The text a value holds, when it is one.
bool ReadText(HKEY root, const wchar_t* path, const wchar_t* name, wchar_t* text, DWORD bytes) {
  return RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, text, &bytes) == ERROR_SUCCESS;
}

bool ValueExists(HKEY root, const wchar_t* path, const wchar_t* name) {
  return RegGetValueW(root, path, name, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Removes a key with everything under it; a key that is not there is no
// failure.
LONG DeleteTree(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WRITE | DELETE, &key);
  if (result == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (result != ERROR_SUCCESS) return result;
  result = RegDeleteTreeW(key, nullptr);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return result;
  result = RegDeleteKeyW(root, path);
  return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

// Removes a key that holds nothing (no value, no sub-key).
void DeleteIfEmpty(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subKeys = 1;
  DWORD values = 1;
  const LONG result = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                       nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  if (result == ERROR_SUCCESS && subKeys == 0 && values == 0) RegDeleteKeyW(root, path);
}

// The DLL's own path, for InprocServer32.
bool ModulePath(wchar_t* path, DWORD characters) {
  const DWORD length = GetModuleFileNameW(wicModule, path, characters);
  return length > 0 && length < characters;
}

// The decoder's class and its place among WIC's decoders; the thumbnail
// handler's class.
LONG WriteClasses(HKEY root, const OwnKeys& own, const wchar_t* modulePath, Record* record) {
  wchar_t text[kPathText];
  wchar_t path[kPathText];
  LONG result = ERROR_SUCCESS;
  auto text_value = [&](const wchar_t* key, const wchar_t* name, const wchar_t* value) {
    if (result == ERROR_SUCCESS) result = SetText(root, key, name, value, record);
  };
  auto number_value = [&](const wchar_t* key, const wchar_t* name, DWORD value) {
    if (result == ERROR_SUCCESS) result = SetNumber(root, key, name, value, record);
  };
  auto binary_value = [&](const wchar_t* key, const wchar_t* name, const void* value, DWORD size) {
    if (result == ERROR_SUCCESS) result = SetValue(root, key, name, REG_BINARY, value, size, record);
  };

  text_value(own.decoder, nullptr, kDecoderName);
  text_value(own.decoder, L"FriendlyName", kDecoderName);
  text_value(own.decoder, L"Author", kVendorName);
  GuidText(kVendorId, text);
  text_value(own.decoder, L"Vendor", text);
  text_value(own.decoder, L"Version", L"" DRAVELLO_VERSION);
  text_value(own.decoder, L"SpecVersion", L"1.0.0.0");
  GuidText(kContainerFormat, text);
  text_value(own.decoder, L"ContainerFormat", text);
  text_value(own.decoder, L"MimeTypes", L"image/x-pece-pgd,image/x-pece-pid,image/x-pece-psp");
  text_value(own.decoder, L"FileExtensions", L".pgd,.pid,.psp");
  number_value(own.decoder, L"SupportAnimation", 0);
  number_value(own.decoder, L"SupportChromakey", 1);
  number_value(own.decoder, L"SupportLossless", 1);
  number_value(own.decoder, L"SupportMultiframe", 0);

  swprintf(path, kPathText, L"%ls\\InprocServer32", own.decoder);
  text_value(path, nullptr, modulePath);
  text_value(path, L"ThreadingModel", L"Both");
  swprintf(path, kPathText, L"%ls\\Formats\\%ls", own.decoder, kIndexedFormat);
  if (result == ERROR_SUCCESS) {
    HKEY key = nullptr;
    result = CreateKeyPath(root, path, record, &key);
    if (result == ERROR_SUCCESS) RegCloseKey(key);
  }

  // A PGD picture by its magic; an icon or a sprite has none, so every
  // stream matches the second pattern and the decoder tells by the size
  // (and only when the settings look for them).
  static const BYTE kMagic[] = {'P', 'M', 'B', 'P'};
  static const BYTE kWholeMask[] = {0xFF, 0xFF, 0xFF, 0xFF};
  static const BYTE kAnyByte[] = {0};
  swprintf(path, kPathText, L"%ls\\Patterns\\0", own.decoder);
  number_value(path, L"Position", 0);
  number_value(path, L"Length", sizeof kMagic);
  binary_value(path, L"Pattern", kMagic, sizeof kMagic);
  binary_value(path, L"Mask", kWholeMask, sizeof kWholeMask);
  swprintf(path, kPathText, L"%ls\\Patterns\\1", own.decoder);
  number_value(path, L"Position", 0);
  number_value(path, L"Length", sizeof kAnyByte);
  binary_value(path, L"Pattern", kAnyByte, sizeof kAnyByte);
  binary_value(path, L"Mask", kAnyByte, sizeof kAnyByte);

  GuidText(kDecoderClassId, text);
  text_value(own.category, L"CLSID", text);
  text_value(own.category, L"FriendlyName", kDecoderName);

  text_value(own.thumbnails, nullptr, kThumbnailName);
  swprintf(path, kPathText, L"%ls\\InprocServer32", own.thumbnails);
  text_value(path, nullptr, modulePath);
  text_value(path, L"ThreadingModel", L"Both");
  return result;
}

// `view` is where another program's value would be seen: the system's class
// view for a registration of the current user, the root itself otherwise.
LONG WriteSharedValues(HKEY root, HKEY view, Record* record) {
  SharedValue values[kSharedValueCount];
  const int count = SharedValues(values);
  for (int i = 0; i < count; ++i) {
    const SharedValue& value = values[i];
    if (ValueExists(view, value.key, value.name)) continue;
    const LONG result = SetText(root, value.key, value.name, value.data, record);
    if (result != ERROR_SUCCESS) return result;
    wchar_t entry[2 * kPathText];
    ValueEntry(value.key, value.name == nullptr ? L"" : value.name, entry);
    RecordAdd(record, entry);
  }
  return ERROR_SUCCESS;
}

LONG WriteRecordAt(HKEY decoder, const Record& record) {
  return RegSetValueExW(decoder, kRecordValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(record.text),
                        static_cast<DWORD>((record.used + 1) * sizeof(wchar_t)));
}

LONG WriteRecord(HKEY root, const OwnKeys& own, const Record& record) {
  HKEY key = nullptr;
  LONG result = RegOpenKeyExW(root, own.decoder, 0, KEY_WRITE, &key);
  if (result != ERROR_SUCCESS) return result;
  result = WriteRecordAt(key, record);
  RegCloseKey(key);
  return result;
}

// The decoder's class of the other bitness's DLL under `root`, opened for
// writing, when that DLL is registered there as well; else null. WOW64 keeps
// the 32-bit CLSID tree apart (the 64-bit view shows it as Wow6432Node),
// while the extensions' keys are one for both.
HKEY OpenOtherBitnessDecoder(HKEY root, const OwnKeys& own) {
  HKEY key = nullptr;
#ifdef _WIN64
  wchar_t path[kPathText];
  swprintf(path, kPathText, L"Wow6432Node\\%ls", own.decoder);
  if (RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return nullptr;
#else
  BOOL wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64 ||
      RegOpenKeyExW(root, own.decoder, 0, KEY_READ | KEY_WRITE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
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
void HandOverSharedEntries(HKEY root, const OwnKeys& own, Record* record) {
  HKEY other = OpenOtherBitnessDecoder(root, own);
  if (other == nullptr) return;
  Record* theirs = static_cast<Record*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Record)));
  Record* kept = static_cast<Record*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Record)));
  if (theirs != nullptr && kept != nullptr) {
    ReadRecordAt(other, nullptr, theirs);
    kept->used = 0;
    kept->text[0] = L'\0';
    for (int at = 0; at < record->used; at += static_cast<int>(wcslen(record->text + at)) + 1) {
      const wchar_t* entry = record->text + at;
      RecordAdd(StartsWith(entry + 2, L"CLSID") ? kept : theirs, entry);
    }
    if (WriteRecordAt(other, *theirs) == ERROR_SUCCESS) *record = *kept;
  }
  if (theirs != nullptr) HeapFree(GetProcessHeap(), 0, theirs);
  if (kept != nullptr) HeapFree(GetProcessHeap(), 0, kept);
  RegCloseKey(other);
}

// Removes the registration under one classes root: the values it added to
// shared keys (while they still hold what it wrote), its own keys, then the
// keys it created, where they are empty.
LONG Unregister(HKEY root) {
  const OwnKeys own = OwnKeysOf();
  Record* record = static_cast<Record*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Record)));
  if (record == nullptr) return ERROR_OUTOFMEMORY;
  ReadRecord(root, own, record);
  HandOverSharedEntries(root, own, record);

  SharedValue values[kSharedValueCount];
  const int count = SharedValues(values);
  for (int i = 0; i < count; ++i) {
    const SharedValue& value = values[i];
    wchar_t entry[2 * kPathText];
    ValueEntry(value.key, value.name == nullptr ? L"" : value.name, entry);
    wchar_t held[kPathText];
    if (!RecordHas(*record, entry) || !ReadText(root, value.key, value.name, held, sizeof held) ||
        wcscmp(held, value.data) != 0)
      continue;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, value.key, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueW(key, value.name);
      RegCloseKey(key);
    }
  }

  LONG result = DeleteTree(root, own.category);
  if (result == ERROR_SUCCESS) result = DeleteTree(root, own.thumbnails);
  if (result == ERROR_SUCCESS) result = DeleteTree(root, own.decoder);

  // The created keys, the deepest (the last created) first.
  int ends[kRecordText / 4];
  int entries = 0;
  for (int at = 0; at < record->used && entries < kRecordText / 4;
       at += static_cast<int>(wcslen(record->text + at)) + 1)
    ends[entries++] = at;
  for (int i = entries - 1; i >= 0; --i) {
    const wchar_t* entry = record->text + ends[i];
    if (entry[0] == L'K' && entry[1] == L'\t') DeleteIfEmpty(root, entry + 2);
  }
  HeapFree(GetProcessHeap(), 0, record);
  return result;
}

LONG Register(HKEY root, HKEY view) {
  const OwnKeys own = OwnKeysOf();
  wchar_t modulePath[MAX_PATH + 1];
  if (!ModulePath(modulePath, MAX_PATH + 1)) return ERROR_FILENAME_EXCED_RANGE;
  Record* record = static_cast<Record*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Record)));
  if (record == nullptr) return ERROR_OUTOFMEMORY;
  // A registration over an earlier one keeps the earlier list: what it added
  // is still this DLL's to remove.
  ReadRecord(root, own, record);
  LONG result = DeleteTree(root, own.category);
  if (result == ERROR_SUCCESS) result = DeleteTree(root, own.thumbnails);
  if (result == ERROR_SUCCESS) result = DeleteTree(root, own.decoder);
  if (result == ERROR_SUCCESS) result = WriteClasses(root, own, modulePath, record);
  if (result == ERROR_SUCCESS) result = WriteSharedValues(root, view, record);
  if (result == ERROR_SUCCESS) result = WriteRecord(root, own, *record);
  HeapFree(GetProcessHeap(), 0, record);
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
  HKEY seen = nullptr;
  const bool shown = RegOpenKeyExW(HKEY_CLASSES_ROOT, kViewProbe, 0, KEY_READ, &seen) == ERROR_SUCCESS;
  if (shown) RegCloseKey(seen);
  RegDeleteKeyW(userClasses, kViewProbe);
  return shown;
}

LONG OpenClasses(HKEY hive, HKEY* classes) {
  return RegCreateKeyExW(hive, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_READ | KEY_WRITE | DELETE, nullptr, classes, nullptr);
}

// Whether any of the DLL's own keys is under the classes root.
bool HoldsOwnKeys(HKEY root) {
  const OwnKeys own = OwnKeysOf();
  const wchar_t* const paths[] = {own.decoder, own.category, own.thumbnails};
  for (const wchar_t* path : paths) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      return true;
    }
  }
  return false;
}

void TellShell() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  LONG result = ERROR_SUCCESS;
  HKEY user = nullptr;
  DWORD disposition = 0;
  if (!RunningElevated() &&
      RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE | DELETE, nullptr, &user, &disposition) == ERROR_SUCCESS) {
    if (ClassViewShowsUserClasses(user)) {
      result = Register(user, HKEY_CLASSES_ROOT);
      RegCloseKey(user);
      TellShell();
      return HRESULT_FROM_WIN32(result);
    }
    // Nothing of an earlier registration stays where it would not be used.
    Unregister(user);
    RegCloseKey(user);
    if (disposition == REG_CREATED_NEW_KEY) RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Classes");
  }
  HKEY machine = nullptr;
  result = OpenClasses(HKEY_LOCAL_MACHINE, &machine);
  if (result == ERROR_SUCCESS) {
    result = Register(machine, machine);
    RegCloseKey(machine);
  }
  TellShell();
  return HRESULT_FROM_WIN32(result);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  LONG result = ERROR_SUCCESS;
  HKEY classes = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_READ | KEY_WRITE | DELETE, &classes) ==
      ERROR_SUCCESS) {
    result = Unregister(classes);
    RegCloseKey(classes);
  }
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, KEY_READ, &classes) == ERROR_SUCCESS) {
    const bool registered = HoldsOwnKeys(classes);
    RegCloseKey(classes);
    // A registration for all users is removed by an administrator; for
    // anyone else regsvr32 reports the refusal.
    if (registered) {
      LONG machineResult =
          RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, KEY_READ | KEY_WRITE | DELETE, &classes);
      if (machineResult == ERROR_SUCCESS) {
        machineResult = Unregister(classes);
        RegCloseKey(classes);
      }
      if (result == ERROR_SUCCESS) result = machineResult;
    }
  }
  TellShell();
  return HRESULT_FROM_WIN32(result);
}
