// The host's side of the import-filter interface: the records and exports a
// Susie-compatible viewer uses, declared here from the host's point of view
// (not taken from the plug-in's own headers), and the loading by path.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <windows.h>

// Result codes of the plug-in's functions.
const int kPluginSuccess = 0;
const int kPluginStopped = 1;
const int kPluginNotRecognised = 2;
const int kPluginOutOfMemory = 4;
const int kPluginCannotOpen = 6;
const int kPluginNotImplemented = -1;

#pragma pack(push, 1)
// What GetPictureInfo fills: 26 bytes with no gaps for 32-bit plug-ins; 64-bit
// ones put 2 bytes before the 8-byte handle, 32 bytes in all.
struct HostPictureInfo {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  uint16_t xDensity;
  uint16_t yDensity;
  int16_t colorDepth;
#ifdef _WIN64
  uint8_t padding[2];
#endif
  HLOCAL textInfo;
};
#pragma pack(pop)
#ifdef _WIN64
static_assert(sizeof(HostPictureInfo) == 32, "the 64-bit info record is 32 bytes");
#else
static_assert(sizeof(HostPictureInfo) == 26, "the info record is 26 packed bytes");
#endif

typedef int(__stdcall* HostProgressProc)(int num, int denom, LONG_PTR userData);
typedef int(__stdcall* GetPluginInfoFunc)(int infoNo, LPSTR buf, int bufLen);
typedef int(__stdcall* IsSupportedFunc)(LPCSTR fileName, DWORD_PTR dw);
typedef int(__stdcall* GetPictureInfoFunc)(LPCSTR buf, LONG_PTR len, unsigned int flag,
                                           HostPictureInfo* info);
typedef int(__stdcall* GetPictureFunc)(LPCSTR buf, LONG_PTR len, unsigned int flag, HLOCAL* bitmapInfo,
                                       HLOCAL* bits, HostProgressProc progress, LONG_PTR userData);

struct HostPlugin {
  HMODULE module;
  GetPluginInfoFunc getPluginInfo;
  IsSupportedFunc isSupported;
  GetPictureInfoFunc getPictureInfo;
  GetPictureFunc getPicture;
};

// GetProcAddress by name, with a message on stderr when the export is missing.
template <typename Func>
bool FindPluginExport(HMODULE module, const char* name, Func* out) {
  *out = reinterpret_cast<Func>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (*out == nullptr) fprintf(stderr, "the plug-in has no export named %s\n", name);
  return *out != nullptr;
}

// LoadLibraryA and GetProcAddress by name. Returns false, with a message on
// stderr, when the library or one of the four exports cannot be found.
bool LoadHostPlugin(const char* path, HostPlugin* plugin);
void UnloadHostPlugin(HostPlugin* plugin);

// The message a host shows for a result code.
const char* DescribePluginResult(int result);
