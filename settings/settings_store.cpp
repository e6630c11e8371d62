// The plug-in's settings are read once, when the host loads the library.
#include "settings/settings_store.h"

HINSTANCE moduleInstance = nullptr;

void LoadSettings() { ReadStoredSettings(&PluginSettings); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    moduleInstance = instance;
    LoadSettings();
  }
  return TRUE;
}
