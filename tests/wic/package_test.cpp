// The Windows package (installer/), installed by the real msiexec, checked
// between tests/wic/package.sh's msiexec calls:
//
//   package_test before SCOPE STATE         another program's values put
//                                           in place, the registry kept in
//                                           STATE
//   package_test installed SCOPE STATE VERSION URL
//                                           what changed is exactly the
//                                           registration regsvr32 makes for
//                                           both DLLs from the install
//                                           folder, with the package's own
//                                           key and the PATH entry chosen;
//                                           the files, the shortcut, the
//                                           converter's version and the
//                                           "Apps & features" entry
//   package_test remove-from-entry SCOPE STATE
//                                           removes the package as "Apps &
//                                           features" does, by the entry's
//                                           UninstallString (quietly)
//   package_test removed SCOPE STATE        the registry as before, no
//                                           file, shortcut, entry or icon
//                                           left, another program's values
//                                           as they were
//
// SCOPE is "user" (per user) or "all" (for all users, ALLUSERS=1), with
// "+path" where the install folder was put on PATH (ADD_TO_PATH=1) and
// "+regsvr32" where both DLLs had been registered by hand before installing.
// The registry compared: the classes of both hives and views, the
// environment of both (PATH) and the package's own key in each.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need:
#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/wic/registry_snapshot.h"
#include "tests/wic/wic_probe.h"

namespace {

std::string mode;
std::string statePath;
std::string scope;  // "user" or "all"
bool pathChosen = false;
bool registeredByHand = false;
std::string version;
std::wstring projectUrl;

const wchar_t kMachineEnvironment[] = L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
// Another program's entry on the user's PATH, which must come through.
const wchar_t kForeignPathEntry[] = L"C:\\Another program";

const wchar_t* const kInstalledFiles[] = {
    L"DravelloWIC.dll",
    L"DravelloWIC32.dll",
    L"dravello.exe",
    L"Dravello.txt",
    L"Dravello-en.txt",
    L"LICENSE",
    L"Susie plug-ins\\Dravello.spi",
    L"Susie plug-ins\\Dravello.sph",
    L"Susie plug-ins\\DravelloPack.spi",
    L"Susie plug-ins\\DravelloPack.sph",
};

bool IsPathValue(const std::wstring& line, size_t bar) {
  return line.size() > bar + 7 &&
         CompareStringOrdinal(line.c_str() + bar, 7, L"|\"Path\"", 7, TRUE) == CSTR_EQUAL &&
         line[bar + 7] == L'=';
}

// A PATH value's entries without empty ones. Wine's removal of an appended
// entry leaves the separator before it (dlls/msi/action.c,
// ITERATE_RemoveEnvironmentString: "A;B" less "B" gives "A;"), where
// Windows Installer removes the entry with its separator; the entries are
// what both keep, and what is compared.
std::wstring WithoutEmptyEntries(const std::wstring& line) {
  const size_t open = line.find(L'"', line.find(L'=') + 1);
  const size_t close = line.rfind(L'"');
  if (open == std::wstring::npos || close <= open) return line;
  std::wstring entries;
  size_t start = open + 1;
  while (start <= close) {
    size_t end = line.find(L';', start);
    if (end == std::wstring::npos || end > close) end = close;
    if (end > start) entries += (entries.empty() ? L"" : L";") + line.substr(start, end - start);
    start = end + 1;
  }
  return line.substr(0, open + 1) + entries + line.substr(close);
}

// The classes, the environment of the user and of the machine, and the
// package's own key of each. Windows Installer's own store in the machine's
// classes (Classes\Installer, made by the first installation for all users
// and kept) is left out.
Snapshot TakeSnapshot() {
  Snapshot taken;
  EXPECT_TRUE(SaveClasses(&taken));
  EXPECT_TRUE(SaveKey(HKEY_CURRENT_USER, L"Environment", L"HKCU\\Environment", &taken));
  EXPECT_TRUE(SaveKey(HKEY_LOCAL_MACHINE, kMachineEnvironment, L"HKLM\\Environment", &taken));
  EXPECT_TRUE(SaveKey(HKEY_CURRENT_USER, L"Software\\Larkmoor\\Dravello",
                      L"HKCU\\Software\\Larkmoor\\Dravello", &taken));
  EXPECT_TRUE(SaveKey(HKEY_LOCAL_MACHINE, L"Software\\Larkmoor\\Dravello",
                      L"HKLM\\Software\\Larkmoor\\Dravello", &taken));
  Snapshot snapshot;
  for (const std::wstring& line : taken) {
    if (line.rfind(L"HKLM\\Software\\Classes\\Installer", 0) == 0) continue;
    const size_t bar = line.find(L'|');
    const bool environment =
        line.rfind(L"HKCU\\Environment|", 0) == 0 || line.rfind(L"HKLM\\Environment|", 0) == 0;
    snapshot.insert(environment && IsPathValue(line, bar) ? WithoutEmptyEntries(line) : line);
  }
  return snapshot;
}

// The PATH value's line under `root` in `snapshot`, or "".
std::wstring PathLine(const Snapshot& snapshot, const std::wstring& root) {
  for (const std::wstring& line : snapshot)
    if (line.rfind(root + L"|", 0) == 0 && IsPathValue(line, root.size())) return line;
  return L"";
}

// `line` (a PATH value's, or "" for none) with `entry` appended.
std::wstring WithEntry(const std::wstring& root, const std::wstring& line, const std::wstring& entry) {
  const std::wstring appended = Text(L"Path", entry);  // |"Path"="ENTRY", escaped
  if (line.empty()) return root + appended;
  const std::wstring escaped =
      appended.substr(appended.find(L"=\"") + 2, appended.size() - appended.find(L"=\"") - 3);
  return line.substr(0, line.rfind(L'"')) + L";" + escaped + L"\"";
}

bool ForeignPathEntry(bool put) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = ERROR_SUCCESS;
  if (put)
    result = RegSetValueExW(key, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(kForeignPathEntry),
                            sizeof kForeignPathEntry);
  else
    RegDeleteValueW(key, L"Path");
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

std::wstring KnownFolder(int folder) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::wstring InstallFolder() {
  return scope == "user" ? KnownFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Dravello"
                         : KnownFolder(CSIDL_PROGRAM_FILES) + L"\\Dravello";
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

const wchar_t kShortcutName[] = L"\\Dravello Susie plug-ins.lnk";

// Where the Start-menu shortcut belongs: the user's Start menu per user,
// the one of all users for all users. Wine's msi puts every shortcut of
// ProgramMenuFolder in the user's Start menu (dlls/msi/package.c sets it to
// CSIDL_PROGRAMS whatever ALLUSERS says: "FIXME: set to AllUsers profile
// path if ALLUSERS is set"), so under Wine the user's is where it is found.
std::wstring Shortcut() {
  return KnownFolder(scope == "user" || UnderWine() ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS) + kShortcutName;
}

// The folder a shortcut opens, without a closing backslash; "" when it
// cannot be read.
std::wstring ShortcutTarget(const std::wstring& shortcut) {
  Microsoft::WRL::ComPtr<IShellLinkW> link;
  Microsoft::WRL::ComPtr<IPersistFile> file;
  wchar_t target[MAX_PATH] = {};
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) ||
      FAILED(link.As(&file)) || FAILED(file->Load(shortcut.c_str(), STGM_READ)) ||
      FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)))
    return L"";
  std::wstring path = target;
  if (!path.empty() && path.back() == L'\\') path.pop_back();
  return path;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadText(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "Apps & features" entries named Dravello, of the user's and the
// machine's (Wine keeps a per-user one among the machine's), with the
// values checked and the entry's key (the product code) as "key".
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
            L"Size", L"EstimatedSize", L"UninstallString", L"URLUpdateInfo", L"Comments", L"NoModify"}) {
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

// The product icons Windows Installer keeps (%WINDIR%\Installer\{PRODUCT}\),
// of the name the package gives its icon.
std::vector<std::wstring> KeptIcons() {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring store = std::wstring(windows) + L"\\Installer\\";
  std::vector<std::wstring> icons;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((store + L"{*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return icons;
  do {
    const std::wstring icon = store + found.cFileName + L"\\Dravello.ico";
    if (Exists(icon)) icons.push_back(icon);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return icons;
}

uint64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TEST(Package, Before) {
  if (mode != "before") GTEST_SKIP() << "mode " << mode;
  ASSERT_TRUE(ForeignValue(true));
  ASSERT_TRUE(ForeignPathEntry(true));
  const Snapshot before = TakeSnapshot();
  for (const std::wstring& line : before)
    ASSERT_EQ(std::wstring::npos, line.find(L"Dravello P/ECE"))
        << "an earlier registration: " << Narrow(line);
  ASSERT_TRUE(SaveSnapshot(before, statePath));
  ASSERT_FALSE(Exists(InstallFolder()));
  ASSERT_EQ(0u, UninstallEntries().size());
}

// Both DLLs registered from the install folder, exactly as regsvr32
// registers them, but for regsvr32's own list: Wine's classes root is the
// machine's classes in either scope (a Windows per-user installation writes
// the user's classes). Where it went is kept in the package's key of its
// scope; the PATH entry, where chosen, is appended to the PATH of the
// scope and its choice kept for an upgrade. An earlier registration by
// hand leaves its lists of what it added, which the package's removal takes
// with the class keys.
TEST(Package, InstalledAsRegsvr32RegistersWithItsFilesAndEntry) {
  if (mode != "installed") GTEST_SKIP() << "mode " << mode;
  Snapshot before;
  ASSERT_TRUE(LoadSnapshot(statePath, &before));
  const Snapshot after = TakeSnapshot();
  const std::wstring folder = InstallFolder();
  const std::wstring classes = L"HKLM\\Software\\Classes";
  std::vector<std::wstring> expected = ClassLines(classes, folder + L"\\DravelloWIC.dll", Wide(version));
  for (const std::wstring& line :
       ClassLines(classes + L"\\Wow6432Node", folder + L"\\DravelloWIC32.dll", Wide(version)))
    expected.push_back(line);
  for (const std::wstring& line : SharedLines(classes)) expected.push_back(line);
  const std::wstring own =
      scope == "user" ? L"HKCU\\Software\\Larkmoor\\Dravello" : L"HKLM\\Software\\Larkmoor\\Dravello";
  expected.push_back(own);
  expected.push_back(own + Text(L"InstallFolder", folder + L"\\"));
  std::vector<std::wstring> replaced;
  if (pathChosen) {
    const std::wstring environment = scope == "user" ? L"HKCU\\Environment" : L"HKLM\\Environment";
    const std::wstring old = PathLine(before, environment);
    if (!old.empty()) replaced.push_back(old);
    expected.push_back(WithEntry(environment, old, folder + L"\\"));
    expected.push_back(own + Number(L"AddToPath", 1));
  }
  std::vector<std::wstring> added = Difference(after, before);
  if (registeredByHand) added.erase(std::remove_if(added.begin(), added.end(), IsRecord), added.end());
  EXPECT_EQ(Lines(Sorted(expected)), Lines(added));
  EXPECT_EQ(Lines(replaced), Lines(Difference(before, after))) << "changed or removed";

  for (const wchar_t* file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  EXPECT_EQ(folder + L"\\Susie plug-ins", ShortcutTarget(Shortcut())) << Narrow(Shortcut());
  CoUninitialize();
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
  EXPECT_EQ(projectUrl, entry[L"HelpLink"]);
  EXPECT_EQ(projectUrl, entry[L"URLInfoAbout"]);
  EXPECT_EQ(projectUrl, entry[L"URLUpdateInfo"]);
  EXPECT_NE(std::wstring::npos, entry[L"Comments"].find(L"P/ECE")) << Narrow(entry[L"Comments"]);
  EXPECT_EQ(L"1", entry[L"NoModify"]) << "nothing to change: removal alone";
  EXPECT_EQ(folder + L"\\", entry[L"InstallLocation"]);
  EXPECT_NE(std::wstring::npos, entry[L"UninstallString"].find(L"/X" + entry[L"key"]))
      << Narrow(entry[L"UninstallString"]);
  // The size of the files installed, in KB, as the package gives it
  // (ARPSIZE): Windows shows it as EstimatedSize, Wine keeps it as Size and
  // writes an EstimatedSize of 0 (dlls/msi/action.c: "FIXME: Write real
  // Estimated Size").
  uint64_t bytes = 0;
  for (const wchar_t* file : kInstalledFiles) bytes += FileSize(folder + L"\\" + file);
  const std::wstring size =
      _wtoi(entry[L"EstimatedSize"].c_str()) != 0 ? entry[L"EstimatedSize"] : entry[L"Size"];
  EXPECT_EQ(std::to_wstring((bytes + 1023) / 1024), size);
  // The icon (ARPPRODUCTICON), kept by Windows Installer for the product:
  // "Apps & features" shows it (Windows names it as DisplayIcon; Wine
  // writes no DisplayIcon but keeps the icon and gives its path).
  wchar_t icon[MAX_PATH] = {};
  DWORD length = MAX_PATH;
  ASSERT_EQ(static_cast<UINT>(ERROR_SUCCESS),
            MsiGetProductInfoW(entry[L"key"].c_str(), L"ProductIcon", icon, &length));
  const std::string iconBytes = ReadText(icon);
  ASSERT_GE(iconBytes.size(), 6u) << Narrow(icon);
  EXPECT_EQ(std::string("\0\0\1\0\4\0", 6), iconBytes.substr(0, 6)) << "an icon of four sizes";
}

TEST(Package, RemovedFromItsEntry) {
  if (mode != "remove-from-entry") GTEST_SKIP() << "mode " << mode;
  const auto entries = UninstallEntries();
  ASSERT_EQ(1u, entries.size());
  auto entry = entries.front();
  EXPECT_EQ(0, RunProgram(entry[L"UninstallString"] + L" /qn")) << Narrow(entry[L"UninstallString"]);
}

TEST(Package, RemovedLeavesTheRegistryAndFoldersAsBefore) {
  if (mode != "removed") GTEST_SKIP() << "mode " << mode;
  Snapshot before;
  ASSERT_TRUE(LoadSnapshot(statePath, &before)) << "no registry kept before installing";
  const Snapshot after = TakeSnapshot();
  EXPECT_EQ("", Lines(Difference(after, before))) << "left behind";
  EXPECT_EQ("", Lines(Difference(before, after))) << "removed though the package did not write it";
  EXPECT_FALSE(Exists(InstallFolder()));
  EXPECT_FALSE(Exists(KnownFolder(CSIDL_PROGRAMS) + kShortcutName));
  EXPECT_FALSE(Exists(KnownFolder(CSIDL_COMMON_PROGRAMS) + kShortcutName));
  EXPECT_EQ(0u, UninstallEntries().size());
  EXPECT_EQ("", Lines(KeptIcons())) << "the product's icon kept";
  EXPECT_TRUE(ForeignValue(false));
  EXPECT_TRUE(ForeignPathEntry(false));
  DeleteFileA(statePath.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!EnableBackupPrivilege()) {
    fprintf(stderr, "package_test: no backup privilege for saving the registry\n");
    return 1;
  }
  if (argc < 4) {
    fprintf(stderr,
            "usage: package_test before|installed|remove-from-entry|removed SCOPE STATE [VERSION URL]\n"
            "       SCOPE: user or all, with +path and +regsvr32\n");
    return 64;
  }
  mode = argv[1];
  const std::string words = argv[2];
  scope = words.substr(0, words.find('+'));
  pathChosen = words.find("+path") != std::string::npos;
  registeredByHand = words.find("+regsvr32") != std::string::npos;
  statePath = argv[3];
  if (argc > 5) {
    version = argv[4];
    projectUrl = Wide(argv[5]);
  }
  if (scope != "user" && scope != "all") {
    fprintf(stderr, "package_test: scope %s is neither user nor all\n", scope.c_str());
    return 64;
  }
  return RUN_ALL_TESTS();
}
