// What the archive plug-in and its hosts speak: the entry records, the flag
// bits and the exported functions. The result codes are in
// archive_results.h.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "archive/archive_results.h"

// Bits 0-2 of every flag: where the input is.
const uint32_t kInputKindMask = 7u;
const uint32_t kInputFromFile = 0u;
// GetFileInfo: bit 7 compares names case-insensitively.
const uint32_t kIgnoreCaseFlag = 0x80u;
// GetFile: bits 8-10, where the output goes.
const uint32_t kOutputKindMask = 0x700u;
const uint32_t kOutputToFolder = 0x000u;
const uint32_t kOutputToMemory = 0x100u;

const int kRecordMethodBytes = 8;
const int kRecordNameUnits = 200;

#pragma pack(push, 1)
// One entry of the list GetArchiveInfo hands over; method[0] == 0 ends it.
// NameChar is char for the ANSI functions, WCHAR for the W ones.
template <typename NameChar>
struct ArchiveRecordOf {
  char method[kRecordMethodBytes];
  ULONG_PTR position;   // of the entry's data in the file
  ULONG_PTR compsize;   // as stored
  ULONG_PTR filesize;   // original
  ULONG_PTR timestamp;  // the pack file's modification time, Unix seconds
  NameChar path[kRecordNameUnits];
  NameChar filename[kRecordNameUnits];
  uint32_t crc;
#ifdef _WIN64
  uint8_t padding[4];
#endif
};
#pragma pack(pop)
typedef ArchiveRecordOf<char> ArchiveRecord;
typedef ArchiveRecordOf<WCHAR> ArchiveRecordW;

#ifdef _WIN64
static_assert(sizeof(ArchiveRecord) == 448, "the 64-bit entry record is 448 bytes");
static_assert(sizeof(ArchiveRecordW) == 848, "the 64-bit wide entry record is 848 bytes");
#else
static_assert(sizeof(ArchiveRecord) == 428, "the entry record is 428 packed bytes");
static_assert(sizeof(ArchiveRecordW) == 828, "the wide entry record is 828 packed bytes");
#endif

// The host's progress callback: done so far, the total, the host's value.
// Anything but 0 asks the plug-in to stop.
typedef int(__stdcall* ArchiveProgressProc)(int num, int denom, LONG_PTR userData);

extern "C" {
int __stdcall GetPluginInfo(int infoNo, LPSTR buf, int bufLen);
int __stdcall GetPluginInfoW(int infoNo, LPWSTR buf, int bufLen);
int __stdcall IsSupported(LPCSTR fileName, DWORD_PTR dw);
int __stdcall IsSupportedW(LPCWSTR fileName, DWORD_PTR dw);
int __stdcall ConfigurationDlg(HWND parent, int function);
int __stdcall GetArchiveInfo(LPCSTR buf, LONG_PTR len, unsigned int flag, HLOCAL* records);
int __stdcall GetArchiveInfoW(LPCWSTR buf, LONG_PTR len, unsigned int flag, HLOCAL* records);
int __stdcall GetFileInfo(LPCSTR buf, LONG_PTR len, LPCSTR fileName, unsigned int flag, ArchiveRecord* info);
int __stdcall GetFileInfoW(LPCWSTR buf, LONG_PTR len, LPCWSTR fileName, unsigned int flag,
                           ArchiveRecordW* info);
int __stdcall GetFile(LPCSTR src, LONG_PTR len, LPSTR dest, unsigned int flag, ArchiveProgressProc progress,
                      LONG_PTR userData);
int __stdcall GetFileW(LPCWSTR src, LONG_PTR len, LPWSTR dest, unsigned int flag,
                       ArchiveProgressProc progress, LONG_PTR userData);
}
