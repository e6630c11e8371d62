/*
 * Provides the same interface through Windows calls, with file handles carried as integers in
 * PlatformFile. Blocks for the host are movable, so their address comes only from
 * PlatformLockBlock, while working buffers are fixed and used directly. The two come from
 * different allocators and must each go back through their own free function.
 */
#include <windows.h>

#include "platform/platform.h"

namespace {

// A slim reader/writer lock initialised statically: nothing to set up at
// load, nothing that can fail, and nothing to delete at unload.
SRWLOCK sharedStateLock = SRWLOCK_INIT;

}  // namespace

PlatformFile PlatformOpenRead(PlatformPath path) {
  HANDLE file = INVALID_HANDLE_VALUE;
  if (path.ansi != nullptr) {
    file = CreateFileA(path.ansi, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  } else if (path.wide != nullptr) {
    file = CreateFileW(path.wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) return kNoFile;
  return reinterpret_cast<PlatformFile>(file);
}

uint64_t PlatformFileSize(PlatformFile file) {
  DWORD high = 0;
  DWORD low = GetFileSize(reinterpret_cast<HANDLE>(file), &high);
  // 0xFFFFFFFF is also a valid low half, as in a file of 0x1FFFFFFFF bytes, so only the last error
  // tells a failure apart.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
  return (static_cast<uint64_t>(high) << 32) | low;
}

bool PlatformSeek(PlatformFile file, uint64_t offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  // The offset goes in as two halves: 0x123456789 gives high 1 and low 0x23456789. With `high`
  // passed, the low half's top bit is not taken as a sign.
  DWORD low = SetFilePointer(reinterpret_cast<HANDLE>(file), static_cast<LONG>(offset & 0xFFFFFFFFu), &high,
                             FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

uint64_t PlatformRead(PlatformFile file, void* destination, uint64_t size) {
  uint64_t total = 0;
  unsigned char* out = static_cast<unsigned char*>(destination);
  while (total < size) {
    uint64_t chunk = size - total;
    // ReadFile counts in a DWORD, so larger reads go in parts of 1 GiB.
    if (chunk > 0x40000000u) chunk = 0x40000000u;
    DWORD got = 0;
    // Success with no bytes is the end of the file.
    if (!ReadFile(reinterpret_cast<HANDLE>(file), out + total, static_cast<DWORD>(chunk), &got, nullptr) ||
        got == 0)
      break;
    total += got;
  }
  return total;
}

void PlatformClose(PlatformFile file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

void* PlatformAllocBlock(uint64_t size) {
  if (size > static_cast<uint64_t>(SIZE_MAX) / 2) return nullptr;
  return LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, static_cast<SIZE_T>(size));
}
// Each lock raises the block's lock count and needs its own unlock.
void* PlatformLockBlock(void* block) { return LocalLock(static_cast<HLOCAL>(block)); }
void PlatformUnlockBlock(void* block) { LocalUnlock(static_cast<HLOCAL>(block)); }
void PlatformFreeBlock(void* block) {
  if (block != nullptr) LocalFree(static_cast<HLOCAL>(block));
}

uint8_t* PlatformAllocBuffer(uint64_t size) {
  if (size > static_cast<uint64_t>(SIZE_MAX) / 2) return nullptr;
  // A zero size asks for one byte, so null means only that the allocation failed.
  return static_cast<uint8_t*>(
      GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(size == 0 ? 1 : size)));
}
void PlatformFreeBuffer(uint8_t* buffer) {
  if (buffer != nullptr) GlobalFree(buffer);
}

void PlatformLockSharedState() { AcquireSRWLockExclusive(&sharedStateLock); }
void PlatformUnlockSharedState() { ReleaseSRWLockExclusive(&sharedStateLock); }
