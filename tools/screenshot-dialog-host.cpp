// A tiny host for the screenshot of the settings dialog: it loads the
// plug-in, opens the settings as a host does, and once every control has
// painted prints the dialog's place on the screen ("x y width height") on
// standard output. It closes the dialog when a line arrives on standard
// input, or after a minute. With tests/wine/unmanaged_test_windows.cpp
// linked in, Wine draws the frame and caption itself, as a user sees them on
// Windows: the virtual display has no window manager.
#include <stdio.h>
#include <string.h>
#include <windows.h>

namespace {

const DWORD kPatienceMs = 60000;
const int kSwatch = 1005;

typedef int(__stdcall* ConfigurationDlgProc)(HWND, int);

DWORD dialogThread = 0;

BOOL CALLBACK FindSettingsDialog(HWND window, LPARAM found) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (strcmp(className, "#32770") == 0 && IsWindowVisible(window) && GetDlgItem(window, kSwatch) != nullptr) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindUnpainted(HWND window, LPARAM unpainted) {
  if (GetUpdateRect(window, nullptr, FALSE)) *reinterpret_cast<bool*>(unpainted) = true;
  return TRUE;
}

bool Painted(HWND dialog) {
  bool unpainted = GetUpdateRect(dialog, nullptr, FALSE) != FALSE;
  EnumChildWindows(dialog, FindUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  if (unpainted) return false;
  HWND swatch = GetDlgItem(dialog, kSwatch);
  RECT area;
  GetClientRect(swatch, &area);
  HDC dc = GetDC(swatch);
  const COLORREF middle = GetPixel(dc, area.right / 2, area.bottom / 2);
  ReleaseDC(swatch, dc);
  return middle == RGB(0, 255, 0);
}

DWORD WINAPI ShowWhenPainted(LPVOID) {
  HWND dialog = nullptr;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kPatienceMs) {
    if (dialog == nullptr)
      EnumThreadWindows(dialogThread, FindSettingsDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog != nullptr && Painted(dialog)) break;
    Sleep(20);
  }
  if (dialog == nullptr) {
    fprintf(stderr, "the settings dialog did not appear\n");
    return 1;
  }
  RECT frame;
  GetWindowRect(dialog, &frame);
  printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  fflush(stdout);
  // Wait for the capture; a line on standard input, or the end of it.
  char line[16];
  fgets(line, sizeof line, stdin);
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s Dravello.spi\n", argv[0]);
    return 2;
  }
  HMODULE plugin = LoadLibraryA(argv[1]);
  if (plugin == nullptr) {
    fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  ConfigurationDlgProc configurationDlg = reinterpret_cast<ConfigurationDlgProc>(
      reinterpret_cast<void*>(GetProcAddress(plugin, "ConfigurationDlg")));
  if (configurationDlg == nullptr) return 1;
  dialogThread = GetCurrentThreadId();
  HANDLE watcher = CreateThread(nullptr, 0, ShowWhenPainted, nullptr, 0, nullptr);
  configurationDlg(nullptr, 1);
  WaitForSingleObject(watcher, kPatienceMs);
  DWORD watcherResult = 1;
  GetExitCodeThread(watcher, &watcherResult);
  CloseHandle(watcher);
  FreeLibrary(plugin);
  return static_cast<int>(watcherResult);
}
