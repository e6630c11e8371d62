// GetFile: one entry, found by its position in the file, decoded into a new
// memory block or written into a folder under its safe name.
#include <string.h>
#include <windows.h>

#include <climits>

#include "archive/archive_api.h"
#include "archive/entry_names.h"
#include "archive/host_pack_input.h"
#include "packs/pack_reader.h"
#include "platform/platform.h"

namespace {

struct HostProgress {
  ArchiveProgressProc proc;
  LONG_PTR userData;
};

// The reader counts 64-bit bytes, the host's callback ints: both numbers are
// scaled down alike when the total does not fit.
int ForwardProgress(uint64_t done, uint64_t total, void* context) {
  const HostProgress* host = static_cast<const HostProgress*>(context);
  const uint64_t scale = total / INT_MAX + 1;
  return host->proc(static_cast<int>(done / scale), static_cast<int>(total / scale), host->userData);
}

// The folder as UTF-16 with a separator at its end; false when it is none.
bool FolderPrefix(const char* ansi, const wchar_t* wide, wchar_t* out, int units) {
  int length = 0;
  if (ansi != nullptr) {
    length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, out, units) - 1;
  } else if (wide != nullptr) {
    length = static_cast<int>(wcslen(wide));
    if (length < units) wcscpy(out, wide);
  }
  if (length <= 0 || length + 2 > units) return false;
  if (out[length - 1] != L'\\' && out[length - 1] != L'/') {
    out[length] = L'\\';
    out[length + 1] = L'\0';
  }
  return true;
}

bool WriteAll(HANDLE file, const uint8_t* data, uint64_t size) {
  uint64_t written = 0;
  while (written < size) {
    const uint64_t left = size - written;
    const DWORD chunk = static_cast<DWORD>(left < 0x40000000u ? left : 0x40000000u);
    DWORD done = 0;
    if (!WriteFile(file, data + written, chunk, &done, nullptr) || done != chunk) return false;
    written += done;
  }
  return true;
}

// The bytes go to a new temporary file in the folder, which then replaces
// folder\name in one step: a failure never leaves a partial file behind.
int WriteIntoFolder(const wchar_t* folder, const char* safeName, const uint8_t* data, uint64_t size) {
  wchar_t name[kSafeNameBytes + 1];
  wchar_t target[MAX_PATH + kSafeNameBytes + 2];
  wchar_t temporary[MAX_PATH];
  if (!WideFromPackName(safeName, name, kSafeNameBytes + 1)) return kPackCannotWrite;
  if (wcslen(folder) + wcslen(name) + 1 > sizeof target / sizeof target[0]) return kPackCannotWrite;
  wcscpy(target, folder);
  wcscat(target, name);
  if (GetTempFileNameW(folder, L"dpk", 0, temporary) == 0) return kPackCannotWrite;
  HANDLE file =
      CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = file != INVALID_HANDLE_VALUE && WriteAll(file, data, size);
  if (file != INVALID_HANDLE_VALUE) written = CloseHandle(file) && written;
  if (written) written = MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING) != 0;
  if (!written) DeleteFileW(temporary);
  return written ? kPackOk : kPackCannotWrite;
}

int HandOverBlock(const uint8_t* data, uint64_t size, HLOCAL* out) {
  if (out == nullptr) return kPackCannotWrite;
  *out = nullptr;
  HLOCAL block = static_cast<HLOCAL>(PlatformAllocBlock(size));
  if (block == nullptr) return kPackOutOfMemory;
  if (size != 0) {
    uint8_t* bytes = static_cast<uint8_t*>(PlatformLockBlock(block));
    if (bytes == nullptr) {
      PlatformFreeBlock(block);
      return kPackOutOfMemory;
    }
    memcpy(bytes, data, size);
    PlatformUnlockBlock(block);
  }
  *out = block;
  return kPackOk;
}

// src names the pack file, len is an entry's position as the listing gave
// it; dest is a folder name (ANSI or wide) or an HLOCAL*.
int ExtractEntry(PlatformPath src, LONG_PTR len, void* dest, bool wideDest, unsigned int flag,
                 ArchiveProgressProc progress, LONG_PTR userData) {
  if ((flag & kInputKindMask) != kInputFromFile) return kArchiveNotImplemented;
  const unsigned int output = flag & kOutputKindMask;
  if (output != kOutputToFolder && output != kOutputToMemory) return kArchiveNotImplemented;
  if (dest == nullptr) return kPackCannotWrite;
  wchar_t folder[MAX_PATH];
  if (output == kOutputToFolder) {
    const char* ansi = wideDest ? nullptr : static_cast<const char*>(dest);
    const wchar_t* wide = wideDest ? static_cast<const wchar_t*>(dest) : nullptr;
    if (!FolderPrefix(ansi, wide, folder, MAX_PATH)) return kPackCannotWrite;
  }

  PackInput input;
  PackTable table;
  int index = -1;
  // A position is unsigned: a 32-bit host's positions past 2 GB arrive negative.
  const uint64_t position = static_cast<ULONG_PTR>(len);
  int result = FindPackHolding(src, position, &input, &table, &index);
  if (result != kPackOk) return result;
  const PackEntry entry = table.entries[index];
  FreePackTable(&table);
  HostProgress host = {progress, userData};
  uint8_t* data = nullptr;
  uint64_t size = 0;
  result = ExtractPackEntry(input.source, entry, &data, &size,
                            progress != nullptr ? ForwardProgress : nullptr, &host);
  ClosePackInput(&input);
  if (result != kPackOk) return result;

  if (output == kOutputToMemory) {
    result = HandOverBlock(data, size, static_cast<HLOCAL*>(dest));
  } else {
    char safeName[kSafeNameBytes];
    SafeEntryName(entry.name, safeName);
    result = WriteIntoFolder(folder, safeName, data, size);
  }
  PlatformFreeBuffer(data);
  return result;
}

}  // namespace

extern "C" int __stdcall GetFile(LPCSTR src, LONG_PTR len, LPSTR dest, unsigned int flag,
                                 ArchiveProgressProc progress, LONG_PTR userData) {
  return ExtractEntry(AnsiPath(src), len, dest, false, flag, progress, userData);
}

extern "C" int __stdcall GetFileW(LPCWSTR src, LONG_PTR len, LPWSTR dest, unsigned int flag,
                                  ArchiveProgressProc progress, LONG_PTR userData) {
  return ExtractEntry(WidePath(src), len, dest, true, flag, progress, userData);
}
