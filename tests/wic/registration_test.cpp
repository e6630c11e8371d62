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
//   registration_test long-list DLL -       a list of what an earlier
//                                           registration added, longer than
//                                           any fixed buffer, comes through
//                                           registering and is removed whole
//
// STATE is a file where the first keeps the registry as it found it for the
// second. Another program's value in a shared key (a MIME type of .pid) is
// put there first and must come through both unchanged.
// (The Windows package's own test, package_test.cpp, compares the registry
// in the same way, through registry_snapshot.h.)
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/wic/registry_snapshot.h"
#include "tests/wic/wic_probe.h"
#include "wic/wic_ids.h"

namespace {

std::string mode;
std::wstring dllPath;
std::string statePath;
std::wstring otherDllPath;

// The classes of both hives, both views.
Snapshot TakeSnapshot() {
  Snapshot snapshot;
  EXPECT_TRUE(SaveClasses(&snapshot));
  return snapshot;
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

std::wstring FullPath(const std::wstring& path) {
  wchar_t full[MAX_PATH] = {};
  GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  return full;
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

TEST(Registration, WritesTheDecoderAndThumbnailKeysAndNothingElse) {
  if (mode != "register") GTEST_SKIP() << "mode " << mode;
  ASSERT_TRUE(ForeignValue(true));
  const Snapshot before = TakeSnapshot();
  for (const std::wstring& line : before)
    ASSERT_EQ(std::wstring::npos, line.find(GuidText(kDecoderClassId)))
        << "the prefix holds an earlier registration (" << Narrow(line)
        << "): remove build/wineprefix for a fresh one";
  ASSERT_TRUE(SaveSnapshot(before, statePath));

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
  ASSERT_TRUE(LoadSnapshot(statePath, &before)) << "no registry kept by the registering test";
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

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!EnableBackupPrivilege()) {
    fprintf(stderr, "registration_test: no backup privilege for saving the registry\n");
    return 1;
  }
  if (argc < 4) {
    fprintf(stderr,
            "usage: registration_test register|unregister DLL STATE, both DLL OTHER_DLL, long-list DLL -\n");
    return 64;
  }
  mode = argv[1];
  dllPath = std::wstring(argv[2], argv[2] + strlen(argv[2]));
  if (mode == "both")
    otherDllPath = std::wstring(argv[3], argv[3] + strlen(argv[3]));
  else
    statePath = argv[3];
  return RUN_ALL_TESTS();
}
