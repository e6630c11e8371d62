// regsvr32 and regsvr32 /u with the real DLL, the registry compared as a
// whole before and after: the classes of the current user and of the
// machine (both registry views), key by key and value by value, as Wine
// saves them.
//
//   registration_test register DLL STATE    registers; what changed must be
//                                           exactly the registration
//   registration_test unregister DLL STATE  unregisters; the registry must be
//                                           as it was before registering
//
//   registration_test both DLL OTHER        DLL and OTHER, the DLL of the
//                                           other bitness, registered at once
//                                           and removed in either order
//   registration_test package-before SCOPE STATE
//   registration_test package-installed SCOPE STATE VERSION
//   registration_test package-removed SCOPE STATE
//                                           the Windows package installed
//                                           for SCOPE ("user", with its PATH
//                                           entry, or "all"), by
//                                           tools/test-wine.sh around its
//                                           msiexec calls: the same
//                                           registration as regsvr32's for
//                                           both DLLs, its files, its "Apps
//                                           & features" entry; after
//                                           removal, the registry as before
//   registration_test long-list DLL -       a list of what an earlier
//                                           registration added, longer than
//                                           any fixed buffer, comes through
//                                           registering and is removed whole
//
// STATE is a file where the first keeps the registry as it found it for the
// second. Another program's value in a shared key (a MIME type of .pid) is
// put there first and must come through both unchanged.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/wic/wic_probe.h"
#include "wic/wic_ids.h"

namespace {

std::string mode;
std::wstring dllPath;
std::string statePath;
std::wstring otherDllPath;

const wchar_t kForeignKey[] = L"Software\\Classes\\.pid";
const wchar_t kForeignName[] = L"Content Type";
const wchar_t kForeignType[] = L"text/x-another-program";

typedef std::set<std::wstring> Snapshot;

// Wine saves a key (RegSaveKeyEx, with the backup privilege) in its text
// form, in one call: "[PATH] TIME" for a key, with "#" lines after it, then
// one line per value ("NAME"=DATA, backslashes doubled, long data continued
// on lines after a backslash). The snapshot takes each key as ROOT\PATH and
// each value as ROOT\PATH|NAME=DATA, without the times.
bool SaveKey(HKEY hive, const wchar_t* path, const std::wstring& root, Snapshot* snapshot) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, path, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return true;
  snapshot->insert(root);
  wchar_t folder[MAX_PATH] = {};
  wchar_t file[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"reg", 0, file);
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
    if (!line.empty() && line.back() == '\\' && line[0] != '[') {
      pending = line.substr(0, line.size() - 1);
      continue;
    }
    if (line.empty() || line[0] == '#' || line[0] == ';' || line.rfind("WINE REGISTRY", 0) == 0) continue;
    if (line[0] == '[') {
      std::string name = line.substr(1, line.rfind(']') - 1);
      std::string plain;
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
  const bool enabled =
      LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &privileges.Privileges[0].Luid) &&
      AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr) &&
      GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

// The classes of the current user and of the machine, both views (the 32-bit
// one is their Wow6432Node).
// For the package also the environment of both (its PATH entry) and its
// own key of each (where it went, and the choice of that entry). Windows
// Installer's own store in the machine's classes (Classes\Installer, made
// by the first installation for all users and kept) is left out.
Snapshot TakeSnapshot() {
  Snapshot snapshot;
  EXPECT_TRUE(SaveKey(HKEY_CURRENT_USER, L"Software\\Classes", L"HKCU\\Software\\Classes", &snapshot));
  EXPECT_TRUE(SaveKey(HKEY_LOCAL_MACHINE, L"Software\\Classes", L"HKLM\\Software\\Classes", &snapshot));
  if (mode.rfind("package", 0) == 0) {
    const wchar_t machineEnvironment[] = L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
    EXPECT_TRUE(SaveKey(HKEY_CURRENT_USER, L"Environment", L"HKCU\\Environment", &snapshot));
    EXPECT_TRUE(SaveKey(HKEY_LOCAL_MACHINE, machineEnvironment, L"HKLM\\Environment", &snapshot));
    EXPECT_TRUE(SaveKey(HKEY_CURRENT_USER, L"Software\\Larkmoor\\Dravello",
                        L"HKCU\\Software\\Larkmoor\\Dravello", &snapshot));
    EXPECT_TRUE(SaveKey(HKEY_LOCAL_MACHINE, L"Software\\Larkmoor\\Dravello",
                        L"HKLM\\Software\\Larkmoor\\Dravello", &snapshot));
  }
  if (mode.rfind("package", 0) == 0)
    for (auto line = snapshot.begin(); line != snapshot.end();)
      line =
          line->rfind(L"HKLM\\Software\\Classes\\Installer", 0) == 0 ? snapshot.erase(line) : std::next(line);
  return snapshot;
}

std::vector<std::wstring> Difference(const Snapshot& from, const Snapshot& less) {
  std::vector<std::wstring> lines;
  std::set_difference(from.begin(), from.end(), less.begin(), less.end(), std::back_inserter(lines));
  return lines;
}

std::string Narrow(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
  return narrow;
}

std::string Lines(const std::vector<std::wstring>& lines) {
  std::string text;
  for (const std::wstring& line : lines) text += "  " + Narrow(line) + "\n";
  return text;
}

bool SaveSnapshot(const Snapshot& snapshot) {
  std::ofstream out(statePath, std::ios::binary);
  for (const std::wstring& line : snapshot) out << Narrow(line) << "\n";
  return static_cast<bool>(out);
}

bool LoadSnapshot(Snapshot* snapshot) {
  std::ifstream in(statePath, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::wstring wide(line.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &wide[0],
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? length : 0);
    snapshot->insert(wide);
  }
  return true;
}

// regsvr32 with `options`, silently; its exit status.
int Regsvr32(const std::wstring& options) {
  return RunProgram(L"regsvr32.exe /s " + options + L" \"" + dllPath + L"\"");
}

// The same for the other bitness's DLL, by that bitness's regsvr32.
int OtherRegsvr32(const std::wstring& options) {
  const wchar_t* const program =
      sizeof(void*) == 8 ? L"C:\\windows\\syswow64\\regsvr32.exe" : L"C:\\windows\\sysnative\\regsvr32.exe";
  return RunProgram(std::wstring(program) + L" /s " + options + L" \"" + otherDllPath + L"\"");
}

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  return full;
}

// A text value as Wine saves it: "NAME"="TEXT" (@= for the default value),
// backslashes and quotes escaped.
std::wstring Text(const std::wstring& name, const std::wstring& text) {
  std::wstring escaped;
  for (const wchar_t c : text) {
    if (c == L'\\' || c == L'"') escaped += L'\\';
    escaped += c;
  }
  return L"|" + (name.empty() ? L"@" : L"\"" + name + L"\"") + L"=\"" + escaped + L"\"";
}

std::wstring Number(const std::wstring& name, DWORD number) {
  wchar_t digits[16] = {};
  swprintf(digits, 16, L"%08lx", number);
  return L"|\"" + name + L"\"=dword:" + digits;
}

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
  const std::wstring second = decoder + L"\\Patterns\\1";
  const std::wstring thumbnails = view + L"\\CLSID\\" + GuidText(kThumbnailClassId);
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
    if (type.contentType != nullptr) {
      lines.push_back(key);
      lines.push_back(key + Text(L"Content Type", type.contentType));
    }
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

std::vector<std::wstring> Sorted(std::vector<std::wstring> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Everything registration is to write, but for its list of what it added
// to shared keys (checked apart): under the machine's classes, since Wine
// runs regsvr32 as administrator; the decoder's class in the view of the
// DLL's bitness.
std::vector<std::wstring> ExpectedLines() {
  const std::wstring classes = L"HKLM\\Software\\Classes";
  const std::wstring view = sizeof(void*) == 4 ? classes + L"\\Wow6432Node" : classes;
  std::vector<std::wstring> lines = ClassLines(view, FullPath(dllPath), L"" DRAVELLO_VERSION);
  for (const std::wstring& line : SharedLines(classes)) lines.push_back(line);
  return Sorted(lines);
}

bool IsRecord(const std::wstring& line) { return line.find(L"|\"DravelloAdded\"=") != std::wstring::npos; }

bool ForeignValue(bool put) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kForeignKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = ERROR_SUCCESS;
  if (put)
    result = RegSetValueExW(key, kForeignName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kForeignType),
                            sizeof kForeignType);
  else
    RegDeleteValueW(key, kForeignName);
  RegCloseKey(key);
  if (!put) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kForeignKey, KEY_WOW64_64KEY, 0);
  return result == ERROR_SUCCESS;
}

TEST(Registration, WritesTheDecoderAndThumbnailKeysAndNothingElse) {
  if (mode != "register") GTEST_SKIP() << "mode " << mode;
  ASSERT_TRUE(ForeignValue(true));
  const Snapshot before = TakeSnapshot();
  for (const std::wstring& line : before)
    ASSERT_EQ(std::wstring::npos, line.find(GuidText(kDecoderClassId)))
        << "the prefix holds an earlier registration (" << Narrow(line)
        << "): remove build/wineprefix for a fresh one";
  ASSERT_TRUE(SaveSnapshot(before));

  ASSERT_EQ(0, Regsvr32(L""));
  const Snapshot after = TakeSnapshot();
  EXPECT_EQ("", Lines(Difference(before, after))) << "registration changed or removed these";
  std::vector<std::wstring> added = Difference(after, before);
  const auto record = std::find_if(added.begin(), added.end(), IsRecord);
  ASSERT_NE(added.end(), record) << "no list of what registration added";
  EXPECT_NE(std::wstring::npos, record->find(L"V\\t.pgd\\tPerceivedType")) << Narrow(*record);
  EXPECT_EQ(std::wstring::npos, record->find(L"V\\t.pid\\tContent Type")) << "another program's value taken";
  added.erase(record);
  EXPECT_EQ(Lines(ExpectedLines()), Lines(added));

  // Registering again changes nothing.
  ASSERT_EQ(0, Regsvr32(L""));
  const Snapshot again = TakeSnapshot();
  EXPECT_EQ("", Lines(Difference(again, after)));
  EXPECT_EQ("", Lines(Difference(after, again)));
}

TEST(Registration, UnregisteringLeavesTheRegistryAsItWas) {
  if (mode != "unregister") GTEST_SKIP() << "mode " << mode;
  Snapshot before;
  ASSERT_TRUE(LoadSnapshot(&before)) << "no registry kept by the registering test";
  ASSERT_EQ(0, Regsvr32(L"/u"));
  const Snapshot after = TakeSnapshot();
  EXPECT_EQ("", Lines(Difference(after, before))) << "left behind";
  EXPECT_EQ("", Lines(Difference(before, after))) << "removed though registration did not write it";
  EXPECT_TRUE(ForeignValue(false));
  DeleteFileA(statePath.c_str());
}

// The default value of a machine's class key in the 64-bit view, or "".
std::wstring MachineClassText(const std::wstring& path, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + path).c_str(), 0,
                    KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
    return L"";
  wchar_t text[MAX_PATH] = {};
  DWORD bytes = sizeof text - sizeof(wchar_t);
  const bool read = RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text, &bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  return read ? text : L"";
}

// Both bitnesses share the extensions' keys: while one DLL stays registered,
// removing the other leaves them in place for it, and removing both leaves
// the registry as it was, whichever went first.
TEST(Registration, BothBitnessesRegisteredAndRemovedInEitherOrder) {
  if (mode != "both") GTEST_SKIP() << "one DLL alone";
  const struct {
    const char* order;
    bool ownFirst;  // this DLL registered and removed first
  } cases[] = {{"this bitness first", true}, {"the other bitness first", false}};
  const std::wstring thumbnailHandler = L".pgd\\ShellEx\\{E357FCCD-A995-4576-B01F-234630154E96}";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    const Snapshot before = TakeSnapshot();
    for (const std::wstring& line : before)
      ASSERT_EQ(std::wstring::npos, line.find(GuidText(kDecoderClassId))) << Narrow(line);
    auto first = [&](const wchar_t* options) {
      return c.ownFirst ? Regsvr32(options) : OtherRegsvr32(options);
    };
    auto second = [&](const wchar_t* options) {
      return c.ownFirst ? OtherRegsvr32(options) : Regsvr32(options);
    };
    ASSERT_EQ(0, first(L""));
    ASSERT_EQ(0, second(L""));
    ASSERT_EQ(0, first(L"/u"));
    EXPECT_EQ(GuidText(kThumbnailClassId), MachineClassText(thumbnailHandler, nullptr))
        << "the thumbnail handler's entry went with the first DLL";
    EXPECT_EQ(L"image", MachineClassText(L".pgd", L"PerceivedType"));
    ASSERT_EQ(0, second(L"/u"));
    const Snapshot after = TakeSnapshot();
    EXPECT_EQ("", Lines(Difference(after, before))) << "left behind";
    EXPECT_EQ("", Lines(Difference(before, after))) << "removed though registration did not write it";
  }
}

// The list of what registration added, as the test process's own view
// (the DLL's bitness) holds it in the decoder's class.
std::wstring DecoderClassKey() { return L"Software\\Classes\\CLSID\\" + GuidText(kDecoderClassId); }

std::vector<std::wstring> ReadList(const std::wstring& key, const wchar_t* name) {
  std::vector<std::wstring> entries;
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS)
    return entries;
  std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 2, L'\0');
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_MULTI_SZ, nullptr, text.data(),
                   &bytes) != ERROR_SUCCESS)
    return entries;
  for (const wchar_t* at = text.data(); *at != L'\0'; at += wcslen(at) + 1) entries.push_back(at);
  return entries;
}

// An earlier registration's list of the keys it created, far past 16,384
// characters: registering again keeps every entry (and adds its own), and
// unregistering removes every key it names, leaving the registry as before.
TEST(Registration, AListOfAnyLengthComesThroughAndIsRemovedWhole) {
  if (mode != "long-list") GTEST_SKIP() << "mode " << mode;
  const Snapshot before = TakeSnapshot();
  const std::wstring parent = L"Dravello.ListTest";
  std::wstring list;
  std::vector<std::wstring> seeded = {L"K\t" + parent};
  const std::wstring padding(60, L'x');
  for (int i = 0; i < 400; ++i) seeded.push_back(L"K\t" + parent + L"\\" + padding + std::to_wstring(i));
  for (const std::wstring& entry : seeded) {
    if (entry != seeded.front()) {
      HKEY key = nullptr;
      ASSERT_EQ(ERROR_SUCCESS,
                RegCreateKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + entry.substr(2)).c_str(), 0,
                                nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
      RegCloseKey(key);
    }
    list += entry + L'\0';
  }
  list += L'\0';
  ASSERT_GT(list.size(), 20000u);
  HKEY decoder = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, DecoderClassKey().c_str(), 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &decoder, nullptr));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(decoder, L"DravelloAdded", 0, REG_MULTI_SZ,
                                          reinterpret_cast<const BYTE*>(list.data()),
                                          static_cast<DWORD>(list.size() * sizeof(wchar_t))));
  RegCloseKey(decoder);

  ASSERT_EQ(0, Regsvr32(L""));
  const std::vector<std::wstring> kept = ReadList(DecoderClassKey(), L"DravelloAdded");
  for (const std::wstring& entry : seeded)
    EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), entry)) << Narrow(entry) << " dropped";
  EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), L"V\t.pgd\tPerceivedType"));

  ASSERT_EQ(0, Regsvr32(L"/u"));
  const Snapshot after = TakeSnapshot();
  EXPECT_EQ("", Lines(Difference(after, before))) << "left behind";
  EXPECT_EQ("", Lines(Difference(before, after))) << "removed though registration did not write it";
}

// The package's scope, from the first argument: "user" (installed with its
// PATH entry) or "all".
std::string scope;
std::string version;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring KnownFolder(int folder) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::wstring InstallFolder() {
  return scope == "user" ? KnownFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Dravello"
                         : KnownFolder(CSIDL_PROGRAM_FILES) + L"\\Dravello";
}

std::wstring Shortcut() {
  return KnownFolder(scope == "user" ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS) +
         L"\\Dravello Susie plug-ins.lnk";
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadText(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "Apps & features" entries named Dravello, of the user's and the
// machine's (Wine keeps a per-user one among the machine's), as
// NAME=VALUE lines of the values checked.
std::vector<std::map<std::wstring, std::wstring>> UninstallEntries() {
  std::vector<std::map<std::wstring, std::wstring>> entries;
  const wchar_t path[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY list = nullptr;
    if (RegOpenKeyExW(hive, path, 0, KEY_READ | KEY_WOW64_64KEY, &list) != ERROR_SUCCESS) continue;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = 256;
      if (RegEnumKeyExW(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      std::map<std::wstring, std::wstring> values;
      values[L"key"] = name;
      for (const wchar_t* value :
           {L"DisplayName", L"DisplayVersion", L"Publisher", L"HelpLink", L"URLInfoAbout", L"InstallLocation",
            L"Size", L"EstimatedSize", L"UninstallString"}) {
        wchar_t text[512] = {};
        DWORD bytes = sizeof text - sizeof(wchar_t);
        DWORD number = 0;
        DWORD numberBytes = sizeof number;
        if (RegGetValueW(list, name, value, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                         text, &bytes) == ERROR_SUCCESS)
          values[value] = text;
        else if (RegGetValueW(list, name, value, RRF_RT_REG_DWORD, nullptr, &number, &numberBytes) ==
                 ERROR_SUCCESS)
          values[value] = std::to_wstring(number);
      }
      if (values[L"DisplayName"] == L"Dravello") entries.push_back(values);
    }
    RegCloseKey(list);
  }
  return entries;
}

TEST(Package, Before) {
  if (mode != "package-before") GTEST_SKIP() << "mode " << mode;
  ASSERT_TRUE(ForeignValue(true));
  const Snapshot before = TakeSnapshot();
  for (const std::wstring& line : before)
    ASSERT_EQ(std::wstring::npos, line.find(GuidText(kDecoderClassId))) << Narrow(line);
  ASSERT_TRUE(SaveSnapshot(before));
  ASSERT_FALSE(Exists(InstallFolder()));
}

// Both DLLs registered from the install folder, exactly as regsvr32
// registers them, but for regsvr32's own list: Wine's classes root is the
// machine's classes in either scope (a Windows per-user installation writes
// the user's classes); the PATH entry and its kept choice per user;
// Windows Installer's own record of a product for all users
// (Classes\Installer) left out.
TEST(Package, InstalledAsRegsvr32RegistersWithItsFilesAndEntry) {
  if (mode != "package-installed") GTEST_SKIP() << "mode " << mode;
  Snapshot before;
  ASSERT_TRUE(LoadSnapshot(&before));
  const Snapshot after = TakeSnapshot();
  const std::wstring folder = InstallFolder();
  const std::wstring classes = L"HKLM\\Software\\Classes";
  std::vector<std::wstring> expected = ClassLines(classes, folder + L"\\DravelloWIC.dll", Wide(version));
  for (const std::wstring& line :
       ClassLines(classes + L"\\Wow6432Node", folder + L"\\DravelloWIC32.dll", Wide(version)))
    expected.push_back(line);
  for (const std::wstring& line : SharedLines(classes)) expected.push_back(line);
  // Where it went, kept for its removal, and per user the PATH entry and
  // its choice, kept for an upgrade.
  const std::wstring own =
      scope == "user" ? L"HKCU\\Software\\Larkmoor\\Dravello" : L"HKLM\\Software\\Larkmoor\\Dravello";
  expected.push_back(own);
  expected.push_back(own + Text(L"InstallFolder", folder + L"\\"));
  if (scope == "user") {
    expected.push_back(L"HKCU\\Environment" + Text(L"Path", folder + L"\\"));
    expected.push_back(own + Number(L"AddToPath", 1));
  }
  EXPECT_EQ(Lines(Sorted(expected)), Lines(Difference(after, before)));
  EXPECT_EQ("", Lines(Difference(before, after))) << "changed or removed";

  for (const wchar_t* file :
       {L"DravelloWIC.dll", L"DravelloWIC32.dll", L"dravello.exe", L"Dravello.txt", L"Dravello-en.txt",
        L"LICENSE", L"Susie plug-ins\\Dravello.spi", L"Susie plug-ins\\Dravello.sph",
        L"Susie plug-ins\\DravelloPack.spi", L"Susie plug-ins\\DravelloPack.sph"})
    EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
  EXPECT_TRUE(Exists(Shortcut())) << Narrow(Shortcut());
  EXPECT_NE(std::string::npos, ReadText(folder + L"\\Dravello-en.txt").find("Dravello ver." + version))
      << "the readme of another version";
  const std::wstring said = folder + L"\\version.txt";
  EXPECT_EQ(0, RunProgram(L"cmd.exe /c \"\"" + folder + L"\\dravello.exe\" --version > \"" + said + L"\"\""));
  EXPECT_EQ("dravello " DRAVELLO_VERSION, ReadText(said).substr(0, ReadText(said).find_first_of("\r\n")));
  DeleteFileW(said.c_str());

  const auto entries = UninstallEntries();
  ASSERT_EQ(1u, entries.size()) << "one entry in Apps & features";
  auto entry = entries.front();
  EXPECT_EQ(Wide(version), entry[L"DisplayVersion"]);
  EXPECT_EQ(L"Larkmoor", entry[L"Publisher"]);
  EXPECT_EQ(0u, entry[L"HelpLink"].rfind(L"https://", 0)) << Narrow(entry[L"HelpLink"]);
  EXPECT_EQ(entry[L"HelpLink"], entry[L"URLInfoAbout"]);
  EXPECT_EQ(folder + L"\\", entry[L"InstallLocation"]);
  EXPECT_GT(_wtoi(entry[L"Size"].c_str()) + _wtoi(entry[L"EstimatedSize"].c_str()), 1000)
      << "an estimated size";
  EXPECT_NE(std::wstring::npos, entry[L"UninstallString"].find(entry[L"key"]));
}

TEST(Package, RemovedLeavesTheRegistryAndFoldersAsBefore) {
  if (mode != "package-removed") GTEST_SKIP() << "mode " << mode;
  Snapshot before;
  ASSERT_TRUE(LoadSnapshot(&before)) << "no registry kept before installing";
  const Snapshot after = TakeSnapshot();
  EXPECT_EQ("", Lines(Difference(after, before))) << "left behind";
  EXPECT_EQ("", Lines(Difference(before, after))) << "removed though the package did not write it";
  EXPECT_FALSE(Exists(InstallFolder()));
  EXPECT_FALSE(Exists(Shortcut()));
  EXPECT_EQ(0u, UninstallEntries().size());
  EXPECT_TRUE(ForeignValue(false));
  DeleteFileA(statePath.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!EnableBackupPrivilege()) {
    fprintf(stderr, "registration_test: no backup privilege for saving the registry\n");
    return 1;
  }
  if (argc < 4) {
    fprintf(stderr,
            "usage: registration_test register|unregister DLL STATE, both DLL OTHER_DLL, long-list DLL -,\n"
            "       package-before|package-installed|package-removed user|all STATE [VERSION]\n");
    return 64;
  }
  mode = argv[1];
  if (mode.rfind("package", 0) == 0) {
    scope = argv[2];
    statePath = argv[3];
    if (argc > 4) version = argv[4];
    return RUN_ALL_TESTS();
  }
  dllPath = std::wstring(argv[2], argv[2] + strlen(argv[2]));
  if (mode == "both")
    otherDllPath = std::wstring(argv[3], argv[3] + strlen(argv[3]));
  else
    statePath = argv[3];
  return RUN_ALL_TESTS();
}
