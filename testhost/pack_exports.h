// The host's side of the archive-plug-in interface: the entry records and the
// exports a Susie-compatible viewer uses for archives, declared from the
// host's point of view, and the loading by path.
#pragma once

#include <stdint.h>
#include <windows.h>

// GetFile's output kinds (flag bits 8-10) and GetFileInfo's case switch.
const unsigned int kHostToFolder = 0x000u;
const unsigned int kHostToMemory = 0x100u;
const unsigned int kHostIgnoreCase = 0x80u;

#pragma pack(push, 1)
// One entry of the list; an empty method ends it. 428 bytes for 32-bit
// plug-ins, 448 (4 bytes after the CRC) for 64-bit ones; the W functions'
// records have UTF-16 names (828 and 848 bytes).
template <typename NameChar>
struct HostArchiveRecordOf {
  char method[8];
  ULONG_PTR position;
  ULONG_PTR compsize;
  ULONG_PTR filesize;
  ULONG_PTR timestamp;
  NameChar path[200];
  NameChar filename[200];
  uint32_t crc;
#ifdef _WIN64
  uint8_t padding[4];
#endif
};
#pragma pack(pop)
typedef HostArchiveRecordOf<char> HostArchiveRecord;
typedef HostArchiveRecordOf<WCHAR> HostArchiveRecordW;
#ifdef _WIN64
static_assert(sizeof(HostArchiveRecord) == 448 && sizeof(HostArchiveRecordW) == 848, "64-bit records");
#else
static_assert(sizeof(HostArchiveRecord) == 428 && sizeof(HostArchiveRecordW) == 828, "packed records");
#endif

typedef int(__stdcall* HostArchiveProgress)(int num, int denom, LONG_PTR userData);
typedef int(__stdcall* ArchivePluginInfoFunc)(int infoNo, LPSTR buf, int bufLen);
typedef int(__stdcall* ArchivePluginInfoWFunc)(int infoNo, LPWSTR buf, int bufLen);
typedef int(__stdcall* ArchiveIsSupportedFunc)(LPCSTR fileName, DWORD_PTR dw);
typedef int(__stdcall* ArchiveIsSupportedWFunc)(LPCWSTR fileName, DWORD_PTR dw);
typedef int(__stdcall* GetArchiveInfoFunc)(LPCSTR buf, LONG_PTR len, unsigned int flag, HLOCAL* records);
typedef int(__stdcall* GetArchiveInfoWFunc)(LPCWSTR buf, LONG_PTR len, unsigned int flag, HLOCAL* records);
typedef int(__stdcall* GetFileInfoFunc)(LPCSTR buf, LONG_PTR len, LPCSTR fileName, unsigned int flag,
                                        HostArchiveRecord* info);
typedef int(__stdcall* GetFileInfoWFunc)(LPCWSTR buf, LONG_PTR len, LPCWSTR fileName, unsigned int flag,
                                         HostArchiveRecordW* info);
typedef int(__stdcall* GetFileFunc)(LPCSTR src, LONG_PTR len, LPSTR dest, unsigned int flag,
                                    HostArchiveProgress progress, LONG_PTR userData);
typedef int(__stdcall* GetFileWFunc)(LPCWSTR src, LONG_PTR len, LPWSTR dest, unsigned int flag,
                                     HostArchiveProgress progress, LONG_PTR userData);
typedef int(__stdcall* ArchiveConfigurationFunc)(HWND parent, int function);

struct HostPackPlugin {
  HMODULE module;
  ArchivePluginInfoFunc getPluginInfo;
  ArchiveIsSupportedFunc isSupported;
  GetArchiveInfoFunc getArchiveInfo;
  GetFileInfoFunc getFileInfo;
  GetFileFunc getFile;
  ArchiveConfigurationFunc configurationDlg;
  ArchivePluginInfoWFunc getPluginInfoW;
  ArchiveIsSupportedWFunc isSupportedW;
  GetArchiveInfoWFunc getArchiveInfoW;
  GetFileInfoWFunc getFileInfoW;
  GetFileWFunc getFileW;
};

// LoadLibraryA and GetProcAddress by name for every export. Returns false,
// with a message on stderr, when the library or an export is missing.
bool LoadHostPackPlugin(const char* path, HostPackPlugin* plugin);
void UnloadHostPackPlugin(HostPackPlugin* plugin);
