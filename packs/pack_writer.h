// Writing FPK ("KAPF") and PAR ("CRAP") packs, as pack_reader.h reads
// them: the 8-byte head, one 24-byte record an entry (16 name bytes, the
// u32 offset and stored size), then each entry's data at a multiple of 4
// with zero bytes between. A compressed entry's data start with its u32
// original size; its name keeps 15 bytes and the method in byte 15 (0x80
// LZSS, 0xC0 zlib). PVA packs are read only.
//
// Two steps, each in the shape of the picture encoder: EncodePackEntry
// makes one entry's stored bytes; PackFileSize and WritePack lay the
// entries out into a buffer the caller owns.
#pragma once

#include <stdint.h>

#include "packs/pack_reader.h"

enum PackWriteResult {
  kPackWriteOk = 0,
  kPackWriteOutOfMemory = 1,
  kPackWriteTooLarge = 2,  // beyond the u32 sizes and offsets of the table
  kPackWriteNameEmpty = 3,
  kPackWriteNameTooLong = 4,   // more bytes than the method leaves for the name
  kPackWriteNameLastByte = 5,  // a 16-byte stored name whose last byte would read as a method
  kPackWriteNameBadBytes = 6,  // a control byte, or a double-byte character cut in two
  kPackWriteBadKind = 7,       // not FPK or PAR
  kPackWriteBufferTooSmall = 8,
  kPackWriteFailed = 9,  // zlib refused the data
};

// What the caller asks for an entry. kEntryAuto takes the smallest of the
// three (stored when two are as small, then LZSS), and stored alone for a
// 16-byte name.
enum PackEntryChoice { kEntryAuto, kEntryStored, kEntryLzss, kEntryZlib };

// Name bytes an entry of `method` can have: 16 stored, 15 compressed.
uint64_t LongestPackName(PackMethod method);

// Whether `length` bytes of `name` (code page 932, no NUL) can name an
// entry of `method`. kPackWriteOk or the name's fault.
int CheckPackName(const uint8_t* name, uint64_t length, PackMethod method);

// Whether the name can name an entry stored as `choice` asks: checked
// against the method the choice may take (under kEntryAuto a name that
// leaves no byte for a method can only be stored). kPackWriteOk or the
// name's fault.
int CheckPackNameFor(const uint8_t* name, uint64_t length, PackEntryChoice choice);

// One entry's data as stored. `bytes` points at the caller's data for a
// stored entry, else at `owned`, a working buffer (FreePackPayload frees it).
struct PackPayload {
  PackMethod method;
  const uint8_t* bytes;
  uint64_t size;
  uint8_t* owned;
};

// Makes the stored form of `size` bytes of `data` by `choice`; a name of
// `nameLength` bytes restricts kEntryAuto to what the name allows.
// kPackWriteOk, kPackWriteOutOfMemory, kPackWriteTooLarge, kPackWriteFailed.
int EncodePackEntry(const uint8_t* data, uint64_t size, PackEntryChoice choice, uint64_t nameLength,
                    PackPayload* payload);
void FreePackPayload(PackPayload* payload);

// The zlib stream as the handheld's packer wrote it: level 9, a 1 KiB
// window (its first byte 0x28). `windowBits` other than 10 is for
// comparisons only. *outSize bytes of `out`, at most ZlibEncodedBound.
uint64_t ZlibEncodedBound(uint64_t size);
int EncodeZlib(const uint8_t* data, uint64_t size, int windowBits, uint8_t* out, uint64_t outCapacity,
               uint64_t* outSize);

// An entry to lay out: its name's bytes and its payload.
struct PackWriteEntry {
  const uint8_t* name;
  uint64_t nameLength;
  const PackPayload* payload;
};

// The pack's size in bytes (*size), after checking every name against its
// payload's method and that every offset and size fits a u32 word.
int PackFileSize(const PackWriteEntry* entries, uint64_t count, uint64_t* size);

// Writes the pack of `kind` (PackFpk or PackPar) into `out`, which holds at
// least PackFileSize's bytes.
int WritePack(PackKind kind, const PackWriteEntry* entries, uint64_t count, uint8_t* out, uint64_t outSize);
