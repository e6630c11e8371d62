// The pack's head and entry table, and the decoding of one entry through
// its method. Every offset and size is checked in 64 bits against the bytes
// the source really holds before anything is read or written.
#include "packs/pack_reader.h"

#include <string.h>
#include <zlib.h>

#include "formats/little_endian.h"
#include "packs/code_page_932.h"
#include "packs/lzss_decode.h"
#include "packs/pack_progress.h"
#include "packs/zlib_inflate.h"

namespace {

// Offsets and sizes are u32 words: no table can reach past 4 GiB.
const uint64_t kLargestPack = uint64_t(1) << 32;
const uint64_t kPvaHeaderSize = 28;
const uint64_t kPvaBlockHeadSize = 8;  // original size and CRC-32
const uint64_t kParSizeWordSize = 4;   // original size before a compressed stream
// How many table records are read at a time.
const int kRecordsAtOnce = 128;

bool KindOfMagic(const uint8_t* head, PackKind* kind) {
  if (memcmp(head, "KAPF", 4) == 0) {
    *kind = PackFpk;
  } else if (memcmp(head, "CRAP", 4) == 0) {
    *kind = PackPar;
  } else if (memcmp(head, "PVNA", 4) == 0) {
    *kind = PackPva;
  } else {
    return false;
  }
  return true;
}

uint64_t TableEnd(uint64_t count) { return kPackHeadSize + uint64_t(kPackEntrySize) * count; }

// Data lie after the table and within the pack.
bool DataFit(uint64_t offset, uint64_t size, uint64_t tableEnd, uint64_t packSize) {
  return offset >= tableEnd && offset <= packSize && size <= packSize - offset;
}

// Name byte 15 of FPK and PAR entries: 0x00 (or a name byte with bit 7
// clear) stored, 0x80 LZSS, 0xC0 zlib; other values with bit 7 set are
// methods we do not know.
PackMethod MethodOfByte(uint8_t value) {
  if ((value & 0x80) == 0) return PackStored;
  if (value == 0x80) return PackLzss;
  if (value == 0xC0) return PackZlib;
  return PackUnknownMethod;
}

// Every read of the pack goes through here: the source is asked only for
// bytes it holds.
bool ReadExactly(const PackSource& source, uint64_t offset, void* destination, uint64_t count) {
  if (offset > source.size || count > source.size - offset) return false;
  return source.read(source.context, offset, destination, count) == count;
}

// Fills in one entry from its table record; the original size and CRC come
// from the entry's own head where its method keeps them (left 0 when that
// head is missing: extraction then tells the entry is broken).
int EntryOfRecord(const PackSource& source, PackKind kind, const uint8_t* record, uint64_t tableEnd,
                  PackEntry* entry) {
  memset(entry, 0, sizeof *entry);
  memcpy(entry->name, record, kPackNameBytes);
  entry->method = PackPvaBlock;
  if (kind != PackPva) {
    entry->method = MethodOfByte(record[kPackNameBytes - 1]);
    if (entry->method != PackStored) entry->name[kPackNameBytes - 1] = 0;
  }
  entry->offset = ReadLittle32(record + 16);
  entry->storedSize = ReadLittle32(record + 20);
  if (!DataFit(entry->offset, entry->storedSize, tableEnd, source.size)) return kPackBroken;

  if (entry->method == PackStored) {
    entry->originalSize = entry->storedSize;
  } else if (entry->method == PackLzss || entry->method == PackZlib) {
    uint8_t size[kParSizeWordSize];
    if (entry->storedSize >= kParSizeWordSize) {
      if (!ReadExactly(source, entry->offset, size, sizeof size)) return kPackCannotRead;
      entry->originalSize = ReadLittle32(size);
    }
  } else if (entry->method == PackPvaBlock) {
    uint8_t head[kPvaHeaderSize + kPvaBlockHeadSize];
    if (entry->storedSize >= sizeof head) {
      if (!ReadExactly(source, entry->offset, head, sizeof head)) return kPackCannotRead;
      entry->originalSize = ReadLittle32(head + kPvaHeaderSize);
      entry->crc = ReadLittle32(head + kPvaHeaderSize + 4);
    }
  }
  return kPackOk;
}

// The memory source's context is the first byte; reads stay within the
// size because ReadExactly checks them.
uint64_t ReadFromMemory(void* context, uint64_t offset, void* destination, uint64_t count) {
  memcpy(destination, static_cast<const uint8_t*>(context) + offset, static_cast<size_t>(count));
  return count;
}

// Reads the stored bytes into `out` in steps, reporting progress.
int CopyStored(const PackSource& source, const PackEntry& entry, uint8_t* out, PackProgressReport& progress) {
  for (uint64_t done = 0; done < entry.storedSize;) {
    uint64_t part = entry.storedSize - done < kPackProgressStep ? entry.storedSize - done : kPackProgressStep;
    if (!ReadExactly(source, entry.offset + done, out + done, part)) return kPackCannotRead;
    done += part;
    if (!ReportProgress(progress, done)) return kPackStopped;
  }
  return kPackOk;
}

// A PVA entry: the 28-byte header (signature, header length, the block's
// length and CRC-32), then the block: original size, original CRC-32 and a
// zlib stream.
int DecodePva(const uint8_t* stored, uint64_t storedSize, uint8_t* out, uint64_t outSize,
              PackProgressReport& progress) {
  const uint64_t blockSize = storedSize - kPvaHeaderSize;
  const uint8_t* block = stored + kPvaHeaderSize;
  if (ReadLittle16(stored) != 0x0258 || ReadLittle16(stored + 2) != kPvaHeaderSize ||
      ReadLittle32(stored + 16) != blockSize)
    return kPackBroken;
  if (crc32_z(0, block, static_cast<size_t>(blockSize)) != ReadLittle32(stored + 20)) return kPackBroken;
  int result = InflateZlib(block + kPvaBlockHeadSize, blockSize - kPvaBlockHeadSize, out, outSize, progress);
  if (result != kPackOk) return result;
  if (crc32_z(0, out, static_cast<size_t>(outSize)) != ReadLittle32(block + 4)) return kPackBroken;
  return kPackOk;
}

// Decodes the compressed entry from its stored bytes: where they lie in
// memory, else read into the working room.
int DecodeCompressed(const PackSource& source, const PackEntry& entry, uint8_t* out, uint64_t outSize,
                     uint8_t* working, PackProgressReport& progress) {
  const uint8_t* stored = source.bytes != nullptr ? source.bytes + entry.offset : working;
  if (source.bytes == nullptr && !ReadExactly(source, entry.offset, working, entry.storedSize))
    return kPackCannotRead;
  const uint8_t* stream = stored + kParSizeWordSize;
  const uint64_t streamSize = entry.storedSize - kParSizeWordSize;
  if (entry.method == PackLzss) return DecodeLzss(stream, streamSize, out, outSize, progress);
  if (entry.method == PackZlib) return InflateZlib(stream, streamSize, out, outSize, progress);
  return DecodePva(stored, entry.storedSize, out, outSize, progress);
}

bool InSource(const PackSource& source, const PackEntry& entry) {
  return entry.offset <= source.size && entry.storedSize <= source.size - entry.offset;
}

// The original size as the entry's own head declares it, read again rather
// than taken from the record (which a caller may have made up).
int DeclaredOriginalSize(const PackSource& source, const PackEntry& entry, uint64_t* size) {
  uint64_t at = entry.offset;
  if (entry.method == PackStored) {
    *size = entry.storedSize;
    return kPackOk;
  }
  if (entry.method == PackPvaBlock) {
    if (entry.storedSize < kPvaHeaderSize + kPvaBlockHeadSize) return kPackBroken;
    at += kPvaHeaderSize;
  } else if (entry.storedSize < kParSizeWordSize) {
    return kPackBroken;
  }
  uint8_t word[4];
  if (!ReadExactly(source, at, word, sizeof word)) return kPackCannotRead;
  *size = ReadLittle32(word);
  return kPackOk;
}

bool SameLetter(uint8_t a, uint8_t b, bool ignoreCase) {
  if (a == b) return true;
  if (!ignoreCase) return false;
  if (a >= 'A' && a <= 'Z') a = static_cast<uint8_t>(a - 'A' + 'a');
  if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b - 'A' + 'a');
  return a == b;
}

// Reads the `count` records of a table in pieces of kRecordsAtOnce, each
// checked against the source; into `entries` when it is not null (the
// entries' own heads read too), else only checked.
int ReadRecords(const PackSource& source, PackKind kind, uint64_t count, PackEntry* entries) {
  const uint64_t tableEnd = TableEnd(count);
  if (tableEnd > source.size) return kPackBroken;
  uint8_t records[kRecordsAtOnce * kPackEntrySize];
  for (uint64_t first = 0; first < count; first += kRecordsAtOnce) {
    const uint64_t part = count - first < uint64_t(kRecordsAtOnce) ? count - first : kRecordsAtOnce;
    if (!ReadExactly(source, TableEnd(first), records, part * kPackEntrySize)) return kPackCannotRead;
    for (uint64_t i = 0; i < part; ++i) {
      const uint8_t* record = records + i * kPackEntrySize;
      if (entries == nullptr) {
        if (!DataFit(ReadLittle32(record + 16), ReadLittle32(record + 20), tableEnd, source.size))
          return kPackBroken;
        continue;
      }
      const int result = EntryOfRecord(source, kind, record, tableEnd, &entries[first + i]);
      if (result != kPackOk) return result;
    }
  }
  return kPackOk;
}

}  // namespace

PackSource MemoryPackSource(const uint8_t* bytes, uint64_t size) {
  return PackSource{const_cast<uint8_t*>(bytes), bytes == nullptr ? 0 : size, ReadFromMemory, bytes};
}

bool StartsWithPackMagic(const uint8_t* head, uint64_t headSize) {
  PackKind kind;
  return head != nullptr && headSize >= 4 && KindOfMagic(head, &kind);
}

bool LooksLikePack(const uint8_t* head, uint64_t headSize, uint64_t totalSize) {
  PackKind kind;
  if (head == nullptr || headSize < uint64_t(kPackHeadSize) || !KindOfMagic(head, &kind)) return false;
  if (totalSize != 0 && totalSize < headSize) headSize = totalSize;
  const uint64_t packSize = totalSize != 0 ? totalSize : kLargestPack;
  const uint64_t count = ReadLittle32(head + 4);
  const uint64_t tableEnd = TableEnd(count);
  if (tableEnd > packSize) return false;
  // The records that lie within the head must point after the table and
  // within the pack.
  for (uint64_t i = 0; i < count && TableEnd(i + 1) <= headSize; ++i) {
    const uint8_t* record = head + TableEnd(i) + 16;
    if (!DataFit(ReadLittle32(record), ReadLittle32(record + 4), tableEnd, packSize)) return false;
  }
  return true;
}

int ReadPackHead(const PackSource& source, PackTable* table) {
  memset(table, 0, sizeof *table);
  uint8_t head[kPackHeadSize];
  const uint64_t headSize = source.size < sizeof head ? source.size : sizeof head;
  if (headSize < 4) return kPackNotAPack;
  if (!ReadExactly(source, 0, head, headSize)) return kPackCannotRead;
  PackKind kind;
  if (!KindOfMagic(head, &kind)) return kPackNotAPack;
  if (headSize < sizeof head) return kPackBroken;  // a magic and no count
  const uint64_t count = ReadLittle32(head + 4);
  if (TableEnd(count) > source.size) return kPackBroken;  // the table does not fit
  // Every record is checked before the count is told, so that the room a
  // caller takes for the records is room for records that are there.
  const int checked = ReadRecords(source, kind, count, nullptr);
  if (checked != kPackOk) return checked;
  table->kind = kind;
  table->count = static_cast<uint32_t>(count);
  return kPackOk;
}

uint64_t PackEntriesSize(const PackTable& table) { return uint64_t(table.count) * sizeof(PackEntry); }

int ReadPackEntries(const PackSource& source, const PackTable& table) {
  return ReadRecords(source, table.kind, table.count, table.entries);
}

uint64_t LargestOriginalSize(const PackEntry& entry) {
  switch (entry.method) {
    case PackStored:
      return entry.storedSize;
    case PackLzss:
      // At best every 17 stream bytes (a flag byte and 8 references) make
      // 8 x 18 bytes.
      if (entry.storedSize < kParSizeWordSize) return 0;
      return ((entry.storedSize - kParSizeWordSize) * 144 + 16) / 17;
    case PackZlib:
      if (entry.storedSize < kParSizeWordSize) return 0;
      return (entry.storedSize - kParSizeWordSize) * 1032;
    case PackPvaBlock:
      if (entry.storedSize < kPvaHeaderSize + kPvaBlockHeadSize) return 0;
      return (entry.storedSize - kPvaHeaderSize - kPvaBlockHeadSize) * 1032;
    default:
      return 0;
  }
}

int MeasurePackEntry(const PackSource& source, const PackEntry& entry, PackEntrySize* size) {
  size->original = 0;
  size->working = 0;
  if (entry.method == PackUnknownMethod) return kPackUnknownMethod;
  if (!InSource(source, entry)) return kPackBroken;
  uint64_t original = 0;
  const int result = DeclaredOriginalSize(source, entry, &original);
  if (result != kPackOk) return result;
  // A declared size beyond what the method can make is broken data, never a
  // size to ask the caller for.
  if (original > LargestOriginalSize(entry)) return kPackBroken;
  size->original = original;
  size->working = entry.method != PackStored && source.bytes == nullptr ? entry.storedSize : 0;
  return kPackOk;
}

int DecodePackEntry(const PackSource& source, const PackEntry& entry, PackBlock out, PackBlock working,
                    PackProgress progress, void* progressContext) {
  PackEntrySize size;
  int result = MeasurePackEntry(source, entry, &size);
  if (result != kPackOk) return result;
  if ((out.bytes == nullptr && size.original != 0) || out.size < size.original) return kPackBlockTooSmall;
  if ((working.bytes == nullptr && size.working != 0) || working.size < size.working)
    return kPackBlockTooSmall;

  PackProgressReport report = StartProgress(progress, progressContext, size.original);
  if (!ReportProgress(report, 0)) return kPackStopped;
  result = entry.method == PackStored
               ? CopyStored(source, entry, out.bytes, report)
               : DecodeCompressed(source, entry, out.bytes, size.original, working.bytes, report);
  if (result == kPackOk && !ReportProgress(report, size.original)) result = kPackStopped;
  return result;
}

const uint8_t* StoredPackBytes(const PackSource& source, const PackEntry& entry) {
  if (source.bytes == nullptr || entry.method != PackStored || !InSource(source, entry)) return nullptr;
  return source.bytes + entry.offset;
}

// Byte for byte, or ASCII letters in either case; the trail byte of a
// double-byte character is never folded.
bool SamePackName(const char* stored, const char* wanted, bool ignoreCase) {
  const uint8_t* a = reinterpret_cast<const uint8_t*>(stored);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(wanted);
  for (size_t i = 0;; ++i) {
    if (!SameLetter(a[i], b[i], ignoreCase)) return false;
    if (a[i] == 0) return true;
    if (IsLeadByte(a[i])) {
      ++i;
      if (a[i] != b[i]) return false;
      if (a[i] == 0) return true;
    }
  }
}

int FindPackEntry(const PackTable& table, const char* name, bool ignoreCase) {
  if (name == nullptr) return -1;
  for (uint32_t i = 0; i < table.count; ++i)
    if (SamePackName(table.entries[i].name, name, ignoreCase)) return static_cast<int>(i);
  return -1;
}

int FindPackEntryAt(const PackTable& table, uint64_t offset) {
  for (uint32_t i = 0; i < table.count; ++i)
    if (table.entries[i].offset == offset) return static_cast<int>(i);
  return -1;
}

const char* PackMethodName(PackMethod method) {
  switch (method) {
    case PackStored:
      return "store";
    case PackLzss:
      return "lzss";
    case PackZlib:
      return "zlib";
    case PackPvaBlock:
      return "pva";
    default:
      return "?";
  }
}
