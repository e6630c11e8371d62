// The small interface the recognition and conversion code uses to reach files,
// memory and the lock of the state its calls share. On Windows it is kernel32; natively it is POSIX and the C
// allocator, so the same decoding code runs in unit tests and benchmarks.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A file name in the form the caller has it: exactly one of the two members is
// set, or neither (no file at all).
struct PlatformPath {
  const char* ansi;
  const wchar_t* wide;
};

inline PlatformPath NoPath() { return PlatformPath{nullptr, nullptr}; }
inline PlatformPath AnsiPath(const char* name) { return PlatformPath{name, nullptr}; }
inline PlatformPath WidePath(const wchar_t* name) { return PlatformPath{nullptr, name}; }

typedef intptr_t PlatformFile;
const PlatformFile kNoFile = -1;

// Opens an existing file for reading (shared for reading). kNoFile on failure,
// and for a path with no name.
PlatformFile PlatformOpenRead(PlatformPath path);
// The file's size in bytes, or 0 when it cannot be told.
uint64_t PlatformFileSize(PlatformFile file);
// Moves to `offset` from the start of the file.
bool PlatformSeek(PlatformFile file, uint64_t offset);
// Reads up to `size` bytes; returns how many arrived (0 on failure).
uint64_t PlatformRead(PlatformFile file, void* destination, uint64_t size);
void PlatformClose(PlatformFile file);

// Movable, zero-filled blocks handed to the host (LocalAlloc on Windows).
// Null when the block cannot be had, a size beyond the address space included.
void* PlatformAllocBlock(uint64_t size);
void* PlatformLockBlock(void* block);
void PlatformUnlockBlock(void* block);
void PlatformFreeBlock(void* block);

// Fixed, zero-filled working buffers that never leave the library
// (GlobalAlloc on Windows).
uint8_t* PlatformAllocBuffer(uint64_t size);
void PlatformFreeBuffer(uint8_t* buffer);

// The one lock over the state every call of the library shares: the picture
// recognition looked at last, the display palette and the settings. A call
// holds it while it recognises its input and copies what it needs from that
// state, never while it reads pixel data, converts or calls back the host,
// so that several pictures still decode at once. Not recursive. It needs no
// set-up: it is ready before the library's first call.
void PlatformLockSharedState();
void PlatformUnlockSharedState();
