/*
 * Turns registry keys into sets of text lines that can be compared, and builds the same kind of
 * lines for what registering the DLL should write. SaveClasses feeds both class hives through
 * SaveKey into one Snapshot, and Difference subtracts one snapshot from another.
 * EnableBackupPrivilege must succeed first, since SaveKey needs that privilege. ClassLines and
 * SharedLines compose expected lines with Text, Number and Binary, which must match Wine's saved
 * form character for character. SaveSnapshot and LoadSnapshot carry a snapshot from one run to the
 * next as UTF-8 text.
 */
#include "tests/wic/registry_snapshot.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "wic/wic_ids.h"

namespace {

// SharedLines counts on this value: its null content type for .pid stands for the one put here, so
// the two must change together.
const wchar_t kForeignKey[] = L"Software\\Classes\\.pid";
const wchar_t kForeignName[] = L"Content Type";
const wchar_t kForeignType[] = L"text/x-another-program";

}  // namespace

// Wine saves a key (RegSaveKeyEx, with the backup privilege) in its text
// form, in one call: "[PATH] TIME" for a key, with "#" lines after it, then
// one line per value ("NAME"=DATA, backslashes doubled, long data continued
// on lines after a backslash). The snapshot takes each key as ROOT\PATH and
// each value as ROOT\PATH|NAME=DATA, without the times.
bool SaveKey(HKEY hive, const wchar_t* path, const std::wstring& root, Snapshot* snapshot) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, path, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return true;
  // Counted before the file is read, so an existing key is in the snapshot even if the file gives
  // it no line; the set absorbs a repeat.
  snapshot->insert(root);
  wchar_t folder[MAX_PATH] = {};
  wchar_t file[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"reg", 0, file);
  // GetTempFileNameW has already created the file, and RegSaveKeyExW refuses to write over an
  // existing one, so only the name is kept.
  DeleteFileW(file);
  const LONG saved = RegSaveKeyExW(key, file, nullptr, REG_LATEST_FORMAT);
  RegCloseKey(key);
  if (saved != ERROR_SUCCESS) return false;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::wstring current;
  std::string pending;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!pending.empty()) {
      size_t first = line.find_first_not_of(' ');
      line = pending + (first == std::string::npos ? "" : line.substr(first));
      pending.clear();
    }
    // Text data ends with a quote, so a backslash at the end of a value line can only mean that
    // more follows.
    if (!line.empty() && line.back() == '\\' && line[0] != '[') {
      pending = line.substr(0, line.size() - 1);
      continue;
    }
    if (line.empty() || line[0] == '#' || line[0] == ';' || line.rfind("WINE REGISTRY", 0) == 0) continue;
    if (line[0] == '[') {
      // The last bracket closes the path, since a key's name may itself contain one; the time
      // after it is dropped.
      std::string name = line.substr(1, line.rfind(']') - 1);
      std::string plain;
      // Halves the doubled backslashes, so CLSID\\{X} becomes CLSID\{X}. Value lines below keep
      // their escapes, which is why Text has to add them.
      for (size_t i = 0; i < name.size(); ++i) {
        plain += name[i];
        if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '\\') ++i;
      }
      current = root + (plain.empty() ? L"" : L"\\" + std::wstring(plain.begin(), plain.end()));
      snapshot->insert(current);
    } else {
      snapshot->insert(current + L"|" + std::wstring(line.begin(), line.end()));
    }
  }
  // Windows does not delete a file that this stream still holds open.
  in.close();
  DeleteFileW(file);
  return true;
}

bool EnableBackupPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges reports success even when the token lacks the privilege; only
  // GetLastError tells, so it is read at once, before CloseHandle can change it.
  const bool enabled =
      LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &privileges.Privileges[0].Luid) &&
      AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr) &&
      GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

std::vector<std::wstring> Difference(const Snapshot& from, const Snapshot& less) {
  std::vector<std::wstring> lines;
  // Needs both ranges in the same order, which std::set gives. A changed value shows up in both
  // directions: its old line in before less after, its new line in after less before.
  std::set_difference(from.begin(), from.end(), less.begin(), less.end(), std::back_inserter(lines));
  return lines;
}

std::string Narrow(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // The size counts the terminating null, so "ab" gives 3 and a string of 2; an empty text gives 1
  // and needs no second call.
  std::string narrow(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
  return narrow;
}

std::string Lines(const std::vector<std::wstring>& lines) {
  // No lines give "", which the tests compare against to show that nothing differs.
  std::string text;
  for (const std::wstring& line : lines) text += "  " + Narrow(line) + "\n";
  return text;
}

bool SaveSnapshot(const Snapshot& snapshot, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (const std::wstring& line : snapshot) out << Narrow(line) << "\n";
  return static_cast<bool>(out);
}

bool LoadSnapshot(const std::string& path, Snapshot* snapshot) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so the line's byte count is room
    // enough; the resize then cuts it to the real length.
    std::wstring wide(line.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &wide[0],
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? length : 0);
    snapshot->insert(wide);
  }
  return true;
}

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  // A GUID in braces is 38 characters and a null, which fits in 40.
  StringFromGUID2(guid, text, 40);
  return text;
}

// A text value as Wine saves it: "NAME"="TEXT" (@= for the default value),
// backslashes and quotes escaped.
std::wstring Text(const std::wstring& name, const std::wstring& text) {
  std::wstring escaped;
  for (const wchar_t c : text) {
    // C:\a.dll becomes C:\\a.dll, as SaveKey leaves it in a value line.
    if (c == L'\\' || c == L'"') escaped += L'\\';
    escaped += c;
  }
  return L"|" + (name.empty() ? L"@" : L"\"" + name + L"\"") + L"=\"" + escaped + L"\"";
}

std::wstring Number(const std::wstring& name, DWORD number) {
  wchar_t digits[16] = {};
  // Eight lowercase hex digits, zero-filled: 4 gives dword:00000004.
  swprintf(digits, 16, L"%08lx", number);
  return L"|\"" + name + L"\"=dword:" + digits;
}

// The bytes come already written out, as in "ff,ff"; long data also compares as one line because
// SaveKey joins it.
std::wstring Binary(const std::wstring& name, const std::wstring& bytes) {
  return L"|\"" + name + L"\"=hex:" + bytes;
}

// The own class keys of one DLL at `dll`, of `version`, under `view` (the
// classes root of its bitness as the snapshot names it).
std::vector<std::wstring> ClassLines(const std::wstring& view, const std::wstring& dll,
                                     const std::wstring& version) {
  const std::wstring name = L"Dravello P/ECE picture decoder";
  const std::wstring decoder = view + L"\\CLSID\\" + GuidText(kDecoderClassId);
  const std::wstring instance =
      view + L"\\CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\" + GuidText(kDecoderClassId);
  const std::wstring server = decoder + L"\\InprocServer32";
  const std::wstring first = decoder + L"\\Patterns\\0";
  // The zero mask clears whatever byte is read, so this pattern matches any stream of at least one
  // byte.
  const std::wstring second = decoder + L"\\Patterns\\1";
  const std::wstring thumbnails = view + L"\\CLSID\\" + GuidText(kThumbnailClassId);
  // Each key needs a line of its own besides its values. Patterns, Formats and Instance, which
  // only lead to subkeys, are not listed.
  return {
      decoder,
      decoder + Text(L"", name),
      decoder + Text(L"FriendlyName", name),
      decoder + Text(L"Author", L"Larkmoor"),
      decoder + Text(L"Vendor", GuidText(kVendorId)),
      decoder + Text(L"Version", version),
      decoder + Text(L"SpecVersion", L"1.0.0.0"),
      decoder + Text(L"ContainerFormat", GuidText(kContainerFormat)),
      decoder + Text(L"MimeTypes", L"image/x-pece-pgd,image/x-pece-pid,image/x-pece-psp"),
      decoder + Text(L"FileExtensions", L".pgd,.pid,.psp"),
      decoder + Number(L"SupportAnimation", 0),
      decoder + Number(L"SupportChromakey", 1),
      decoder + Number(L"SupportLossless", 1),
      decoder + Number(L"SupportMultiframe", 0),
      server,
      server + Text(L"", dll),
      server + Text(L"ThreadingModel", L"Both"),
      decoder + L"\\Formats\\{6FDDC324-4E03-4BFE-B185-3D77768DC904}",
      first,
      first + Number(L"Position", 0),
      first + Number(L"Length", 4),
      first + Binary(L"Pattern", L"50,4d,42,50"),
      first + Binary(L"Mask", L"ff,ff,ff,ff"),
      second,
      second + Number(L"Position", 0),
      second + Number(L"Length", 1),
      second + Binary(L"Pattern", L"00"),
      second + Binary(L"Mask", L"00"),
      instance,
      instance + Text(L"CLSID", GuidText(kDecoderClassId)),
      instance + Text(L"FriendlyName", name),
      thumbnails,
      thumbnails + Text(L"", L"Dravello P/ECE thumbnail handler"),
      thumbnails + L"\\InprocServer32",
      thumbnails + L"\\InprocServer32" + Text(L"", dll),
      thumbnails + L"\\InprocServer32" + Text(L"ThreadingModel", L"Both"),
  };
}

// The values in the extensions' keys under `classes` (and the keys made for
// them), but for the .pid MIME type another program set.
std::vector<std::wstring> SharedLines(const std::wstring& classes) {
  std::vector<std::wstring> lines;
  const struct {
    const wchar_t* extension;
    const wchar_t* contentType;  // null where another program's stays
    bool picture;
  } types[] = {
      {L".pgd", L"image/x-pece-pgd", true},        {L".pid", nullptr, true},
      {L".psp", L"image/x-pece-psp", true},        {L".fpk", L"application/x-pece-fpk", false},
      {L".par", L"application/x-pece-par", false}, {L".pva", L"application/x-pece-pva", false},
  };
  for (const auto& type : types) {
    const std::wstring key = classes + L"\\" + type.extension;
    // For .pid the key line is left out as well: ForeignValue made the key beforehand, so it is no
    // addition.
    if (type.contentType != nullptr) {
      lines.push_back(key);
      lines.push_back(key + Text(L"Content Type", type.contentType));
    }
    // A picture type gets three lines more: .pgd comes to seven in all, .fpk to four.
    if (type.picture) {
      lines.push_back(key + Text(L"PerceivedType", L"image"));
      const std::wstring preview = key + L"\\ShellEx\\{8895B1C6-B41F-4C1C-A562-0D564250836F}";
      lines.push_back(preview);
      lines.push_back(preview + Text(L"", L"{FFE2A43C-56B9-4BF5-9A79-CC6D4285608A}"));
    }
    const std::wstring handler = key + L"\\ShellEx\\{E357FCCD-A995-4576-B01F-234630154E96}";
    lines.push_back(handler);
    lines.push_back(handler + Text(L"", GuidText(kThumbnailClassId)));
  }
  return lines;
}

// Puts a hand-written list into the order Difference returns, so that the two can be compared as
// text.
std::vector<std::wstring> Sorted(std::vector<std::wstring> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

bool ForeignValue(bool put) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kForeignKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = ERROR_SUCCESS;
  // The size includes the terminating null, which REG_SZ data should carry.
  if (put)
    result = RegSetValueExW(key, kForeignName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kForeignType),
                            sizeof kForeignType);
  else
    RegDeleteValueW(key, kForeignName);
  RegCloseKey(key);
  // The key is deleted in the 64-bit view it was made in, and only if it has no subkeys left.
  if (!put) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kForeignKey, KEY_WOW64_64KEY, 0);
  return result == ERROR_SUCCESS;
}

bool SaveClasses(Snapshot* snapshot) {
  // Both hives go into one set, kept apart by their root names; if the first fails, the second is
  // not tried.
  return SaveKey(HKEY_CURRENT_USER, L"Software\\Classes", L"HKCU\\Software\\Classes", snapshot) &&
         SaveKey(HKEY_LOCAL_MACHINE, L"Software\\Classes", L"HKLM\\Software\\Classes", snapshot);
}

std::wstring Wide(const std::string& text) {
  // The length is passed, so unlike in Narrow no null is counted: "ab" gives 2, and an empty text
  // gives 0 and stays empty.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(size > 0 ? size : 0, L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
  return wide;
}

// The bar and bare quotes match a value's name only, since quotes inside text data are saved with
// a backslash before them.
bool IsRecord(const std::wstring& line) { return line.find(L"|\"DravelloAdded\"=") != std::wstring::npos; }
