// GetFile: one entry, found by its position in the file, decoded into a new
// memory block for the host, or into a working buffer that is written into
// a folder under its safe name.
#include <string.h>
#include <windows.h>

#include <climits>

#include "archive/archive_api.h"
#include "archive/archive_results.h"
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
  if (!WideFromPackName(safeName, name, kSafeNameBytes + 1)) return kArchiveCannotWrite;
  if (wcslen(folder) + wcslen(name) + 1 > sizeof target / sizeof target[0]) return kArchiveCannotWrite;
  wcscpy(target, folder);
  wcscat(target, name);
  if (GetTempFileNameW(folder, L"dpk", 0, temporary) == 0) return kArchiveCannotWrite;
  HANDLE file =
      CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool written = file != INVALID_HANDLE_VALUE && WriteAll(file, data, size);
  if (file != INVALID_HANDLE_VALUE) written = CloseHandle(file) && written;
  if (written) written = MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING) != 0;
  if (!written) DeleteFileW(temporary);
  return written ? kArchiveOk : kArchiveCannotWrite;
}

// Decodes the entry into `out`, with the working room its decoding needs
// taken for the call.
int DecodeEntry(const PackSource& source, const PackEntry& entry, const PackEntrySize& size, uint8_t* out,
                ArchiveProgressProc progress, LONG_PTR userData) {
  uint8_t* working = nullptr;
  if (size.working != 0) {
    working = PlatformAllocBuffer(size.working);
    if (working == nullptr) return kArchiveOutOfMemory;
  }
  HostProgress host = {progress, userData};
  const int result =
      DecodePackEntry(source, entry, PackBlock{out, size.original}, PackBlock{working, size.working},
                      progress != nullptr ? ForwardProgress : nullptr, &host);
  PlatformFreeBuffer(working);
  return ArchiveResultOf(result);
}

// The entry decoded straight into a new movable block, which *out receives
// on success; after a failure *out is left as it was.
int DecodeIntoBlock(const PackSource& source, const PackEntry& entry, const PackEntrySize& size, HLOCAL* out,
                    ArchiveProgressProc progress, LONG_PTR userData) {
  HLOCAL block = static_cast<HLOCAL>(PlatformAllocBlock(size.original));
  uint8_t* bytes = nullptr;
  if (block != nullptr && size.original != 0) {
    bytes = static_cast<uint8_t*>(PlatformLockBlock(block));
    if (bytes == nullptr) {
      PlatformFreeBlock(block);
      block = nullptr;
    }
  }
  if (block == nullptr) return kArchiveOutOfMemory;
  const int result = DecodeEntry(source, entry, size, bytes, progress, userData);
  if (bytes != nullptr) PlatformUnlockBlock(block);
  if (result != kArchiveOk) {
    PlatformFreeBlock(block);
    return result;
  }
  *out = block;
  return kArchiveOk;
}

// src names the pack file, len is an entry's position as the listing gave
// it; dest is a folder name (ANSI or wide) or an HLOCAL*.
int ExtractEntry(PlatformPath src, LONG_PTR len, void* dest, bool wideDest, unsigned int flag,
                 ArchiveProgressProc progress, LONG_PTR userData) {
  if ((flag & kInputKindMask) != kInputFromFile) return kArchiveNotImplemented;
  const unsigned int output = flag & kOutputKindMask;
  if (output != kOutputToFolder && output != kOutputToMemory) return kArchiveNotImplemented;
  if (dest == nullptr) return kArchiveCannotWrite;
  wchar_t folder[MAX_PATH];
  if (output == kOutputToFolder) {
    const char* ansi = wideDest ? nullptr : static_cast<const char*>(dest);
    const wchar_t* wide = wideDest ? static_cast<const wchar_t*>(dest) : nullptr;
    if (!FolderPrefix(ansi, wide, folder, MAX_PATH)) return kArchiveCannotWrite;
  }

  PackInput input;
  PackTable table;
  int index = -1;
  // A position is unsigned: a 32-bit host's positions past 2 GB arrive negative.
  const uint64_t position = static_cast<ULONG_PTR>(len);
  int result = FindPackHolding(src, position, &input, &table, &index);
  if (result != kArchiveOk) return result;
  const PackEntry entry = table.entries[index];
  FreeHostTable(&table);
  PackEntrySize size;
  result = ArchiveResultOf(MeasurePackEntry(input.source, entry, &size));
  if (result == kArchiveOk && output == kOutputToMemory) {
    result = DecodeIntoBlock(input.source, entry, size, static_cast<HLOCAL*>(dest), progress, userData);
    ClosePackInput(&input);
    return result;
  }
  uint8_t* data = nullptr;
  if (result == kArchiveOk) {
    data = PlatformAllocBuffer(size.original);
    result = data != nullptr ? DecodeEntry(input.source, entry, size, data, progress, userData)
                             : kArchiveOutOfMemory;
  }
  ClosePackInput(&input);
  if (result == kArchiveOk) {
    char safeName[kSafeNameBytes];
    SafeEntryName(entry.name, safeName);
    result = WriteIntoFolder(folder, safeName, data, size.original);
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
