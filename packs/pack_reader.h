// Reading the handheld's pack files: FPK ("KAPF"), PAR ("CRAP") and PVA
// ("PVNA"). A pack is a 24-byte-per-entry table after an 8-byte head; each
// entry's data is stored, LZSS- or zlib-compressed (FPK and PAR, chosen by
// name byte 15), or a PVA block (zlib with CRC-32 checks).
//
// This code knows no Win32 type: the pack is reached through PackSource, a
// small read-at-offset interface, and every block comes from the platform
// layer's working buffers (PlatformAllocBuffer / PlatformFreeBuffer).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

// Result codes, shared with the archive plug-in's exports.
const int kPackOk = 0;
const int kPackStopped = 1;   // the progress callback asked to stop
const int kPackNotAPack = 2;  // no pack, or an entry method we do not know
const int kPackBroken = 3;    // damaged data: table, stream, CRC or size
const int kPackOutOfMemory = 4;
const int kPackCannotRead = 6;
const int kPackNotFound = 8;  // no entry of that name
const int kPackCannotWrite = 9;

enum PackKind { PackFpk, PackPar, PackPva };

enum PackMethod { PackStored, PackLzss, PackZlib, PackPvaBlock, PackUnknownMethod };

const int kPackHeadSize = 8;
const int kPackEntrySize = 24;
const int kPackNameBytes = 16;

// Name byte 15 of FPK and PAR entries (under either magic) is the method:
// 0x00 stored, 0x80 LZSS, 0xC0 zlib, other values with bit 7 set unknown
// methods; a byte 15 with bit 7 clear is the last byte of a stored entry's
// 16-byte name. PVA names have all 16 bytes.
struct PackEntry {
  char name[kPackNameBytes + 1];  // as stored (code page 932), NUL-terminated; the method byte removed
  PackMethod method;
  uint64_t offset;        // of the entry's data, from the start of the pack
  uint64_t storedSize;    // bytes of data as stored
  uint64_t originalSize;  // as declared (stored: storedSize), not yet believed
  uint32_t crc;           // PVA: the original's CRC-32, else 0
};

// Random access to the pack's bytes. `read` returns how many bytes arrived.
struct PackSource {
  void* context;
  uint64_t size;  // bytes of the pack, counted from its start
  uint64_t (*read)(void* context, uint64_t offset, void* destination, uint64_t count);
};

// A source over bytes in memory.
PackSource MemoryPackSource(const uint8_t* bytes, uint64_t size);

// A source over an open file whose pack starts `start` bytes in (a host may
// hand over a pack embedded in a larger file). `file` must outlive the
// source; the size is what the file holds after `start` (0 when `start` lies
// past its end).
struct PackFile {
  PlatformFile file;
  uint64_t start;
};
PackSource FilePackSource(PackFile* file);

// Progress from 0 to `total` bytes of output; a non-zero answer stops.
typedef int (*PackProgress)(uint64_t done, uint64_t total, void* context);

// Is this the start of a pack? `head` holds the first `headSize` bytes (a host
// hands over 2 KB); the magic and the part of the entry table within the head
// must be sane: the table fits in the pack, and each record within the head
// points at data after the table and within the pack. `totalSize` is the
// whole pack's size, or 0 when unknown (then only the 4 GiB that u32 offsets
// reach bound it).
bool LooksLikePack(const uint8_t* head, uint64_t headSize, uint64_t totalSize);

// Whether the `headSize` bytes at `head` begin with one of the three magics,
// whatever follows.
bool StartsWithPackMagic(const uint8_t* head, uint64_t headSize);

struct PackTable {
  PackKind kind;
  uint32_t count;
  PackEntry* entries;  // `count` records in one working buffer
};

// Reads and checks the whole entry table: every entry's data must lie after
// the table and within the source. An entry whose own head (the original
// size word, the PVA header) is missing is listed with an original size of
// 0; extracting it answers kPackBroken. kPackOk with `table` filled (free
// it with FreePackTable), else kPackNotAPack, kPackBroken, kPackOutOfMemory
// or kPackCannotRead.
int ReadPackTable(const PackSource& source, PackTable* table);
void FreePackTable(PackTable* table);

// The most original bytes an entry's method can make of its stored size;
// declared sizes above it are broken data.
uint64_t LargestOriginalSize(const PackEntry& entry);

// Decodes one entry into a new working buffer of exactly originalSize bytes
// (*data, *size; a size of 0 gives a null buffer). Checks the method, the
// sizes and the CRCs. kPackOk, or kPackNotAPack for an unknown method,
// kPackBroken, kPackOutOfMemory, kPackCannotRead, kPackStopped.
int ExtractPackEntry(const PackSource& source, const PackEntry& entry, uint8_t** data, uint64_t* size,
                     PackProgress progress, void* progressContext);

// The first entry named `name` (compared byte for byte, or ASCII letters
// case-insensitively), or -1.
int FindPackEntry(const PackTable& table, const char* name, bool ignoreCase);

// Whether two entry names are the same, compared as FindPackEntry compares
// them.
bool SamePackName(const char* stored, const char* wanted, bool ignoreCase);

// The first entry whose data start at `offset`, or -1.
int FindPackEntryAt(const PackTable& table, uint64_t offset);

// Method names of the host's records: "store", "lzss", "zlib", "pva", or "?".
const char* PackMethodName(PackMethod method);

// An entry name that is safe as one file name in an output folder: path
// separators, drive colons, control characters and the like replaced by
// '_', "." and ".." and device names (CON, NUL, COM1, ...) made harmless, an
// empty name replaced. Double-byte code page 932 characters are kept whole.
// `out` holds at least kSafeNameBytes.
const int kSafeNameBytes = 2 * kPackNameBytes + 8;
void SafeEntryName(const char* name, char* out);
