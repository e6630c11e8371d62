// Reading the handheld's pack files: FPK ("KAPF"), PAR ("CRAP") and PVA
// ("PVNA"). A pack is a 24-byte-per-entry table after an 8-byte head; each
// entry's data is stored, LZSS- or zlib-compressed (FPK and PAR, chosen by
// name byte 15), or a PVA block (zlib with CRC-32 checks).
//
// In the shape of the picture layer: the reader takes no memory of its own
// (zlib's inflate state aside) and keeps nothing between calls. The head
// tells the entry count, the caller gives the records' room and the reader
// fills it; an entry's sizes are asked first, then the entry is decoded into
// the caller's block. The pack is reached through PackSource, a small
// read-at-offset interface; a pack in memory is read in place.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Results of the calls. Each front end turns them into its own codes or words.
enum PackResult {
  kPackOk = 0,
  kPackNotAPack = 1,       // none of the three magics
  kPackBroken = 2,         // damaged data: the table, a stream, a CRC or a size
  kPackUnknownMethod = 3,  // an entry packed by a method this reader does not know
  kPackCannotRead = 4,     // the source gave fewer bytes than it holds
  kPackOutOfMemory = 5,    // zlib's inflate state could not be had
  kPackStopped = 6,        // the progress callback asked to stop
  kPackBlockTooSmall = 7,  // a block of the caller's is smaller than asked
};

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
// `bytes` is the whole pack when it lies in memory, else null: the reader
// then reads in place, copying nothing it need not.
struct PackSource {
  void* context;
  uint64_t size;  // bytes of the pack, counted from its start
  uint64_t (*read)(void* context, uint64_t offset, void* destination, uint64_t count);
  const uint8_t* bytes;
};

// A source over bytes in memory.
PackSource MemoryPackSource(const uint8_t* bytes, uint64_t size);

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

// A pack's entry table: its kind and count from the head, and the records,
// `count` of them in room the caller gives.
struct PackTable {
  PackKind kind;
  uint32_t count;
  PackEntry* entries;
};

// Reads the head: the kind and the entry count, with the check that the
// whole table fits in the source and that every record points at data
// after the table and within the source (the table read in pieces of a few
// KB), so that the room a caller takes for `count` records is bounded by
// records that are there: a count of 2^24 over a sparse file of zeros is
// kPackBroken, not a gigabyte of room. `entries` is left null. kPackOk,
// kPackNotAPack, kPackBroken or kPackCannotRead.
int ReadPackHead(const PackSource& source, PackTable* table);

// Bytes of the room for the table's records.
uint64_t PackEntriesSize(const PackTable& table);

// Reads and checks every record into table.entries, which the caller has
// pointed at room for `count` records: every entry's data must lie after
// the table and within the source (checked again: a file may change between
// the calls). An entry whose own head (the original
// size word, the PVA header) is missing is listed with an original size of
// 0; decoding it answers kPackBroken. kPackOk, kPackBroken or kPackCannotRead
// (the records filled so far are left as they are).
int ReadPackEntries(const PackSource& source, const PackTable& table);

// The most original bytes an entry's method can make of its stored size;
// declared sizes above it are broken data.
uint64_t LargestOriginalSize(const PackEntry& entry);

// What decoding an entry takes, asked before it.
struct PackEntrySize {
  uint64_t original;  // bytes the entry decodes to, as its own head declares them
  uint64_t working;   // bytes of working room besides: a compressed entry's stored
                      // bytes when the source is not in memory, else 0
};

// The entry's sizes, its declared size read again from the source (not taken
// from the record, which a caller may have made up) and checked against what
// its method can make. kPackOk, kPackUnknownMethod, kPackBroken or
// kPackCannotRead.
int MeasurePackEntry(const PackSource& source, const PackEntry& entry, PackEntrySize* size);

// A block of the caller's.
struct PackBlock {
  uint8_t* bytes;
  uint64_t size;
};

// Decodes one entry into `out`, which holds at least its original size:
// exactly that many bytes are written. `working` holds at least the working
// size MeasurePackEntry tells. Checks the method, the sizes and the CRCs.
// kPackOk, or kPackUnknownMethod, kPackBroken, kPackCannotRead,
// kPackOutOfMemory, kPackStopped, or kPackBlockTooSmall (nothing written).
int DecodePackEntry(const PackSource& source, const PackEntry& entry, PackBlock out, PackBlock working,
                    PackProgress progress, void* progressContext);

// A stored entry of a pack in memory where it lies: its `storedSize` bytes
// are its original bytes. Null for any other entry or source.
const uint8_t* StoredPackBytes(const PackSource& source, const PackEntry& entry);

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
