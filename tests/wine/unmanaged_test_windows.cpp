// The virtual display the tests run on has no window manager. Wine waits up
// to a second for a window manager's answer whenever a window it leaves to
// one is hidden, which makes every closed dialog slow; windows that Wine
// manages itself close at once. The setting is Wine's own, per program, and
// must be in place before the program's first window.
#include <windows.h>

#include <string>

namespace {

struct UnmanagedTestWindows {
  UnmanagedTestWindows() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    const std::string keyPath = "Software\\Wine\\AppDefaults\\" + name + "\\X11 Driver";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return;
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(key);
  }
};

const UnmanagedTestWindows unmanagedTestWindows;

}  // namespace
