// Loading the real plug-in the way a Susie-compatible host does: by path,
// with every export found by name.
#pragma once

#include <windows.h>

#include <string>

#include "host/plugin_api.h"

// The plug-in's path, from the test program's first argument.
extern std::string pluginPath;

typedef int(__stdcall* GetPluginInfoProc)(int32_t, char*, int32_t);
typedef int(__stdcall* IsSupportedProc)(const char*, uintptr_t);
typedef int(__stdcall* GetPictureInfoProc)(const char*, intptr_t, uint32_t, ImageInfoBlock*);
typedef int(__stdcall* GetPictureProc)(const char*, intptr_t, uint32_t, BlockHandle*, BlockHandle*,
                                       ProgressProc, intptr_t);
typedef int(__stdcall* ConfigurationDlgProc)(HWND, int32_t);

struct LoadedPlugin {
  HMODULE module;
  GetPluginInfoProc getPluginInfo;
  IsSupportedProc isSupported;
  GetPictureInfoProc getPictureInfo;
  GetPictureProc getPicture;
  GetPictureProc getPreview;
  ConfigurationDlgProc configurationDlg;  // null until the settings dialog is built
};

template <typename Proc>
Proc FindExport(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// LoadLibraryA and GetProcAddress for every export; module is null on failure.
LoadedPlugin LoadPlugin();
void UnloadPlugin(LoadedPlugin* plugin);
