// GetArchiveInfo and GetFileInfo: the pack's entries as the host's records,
// in ANSI and wide form.
#include <string.h>
#include <windows.h>

#include "archive/archive_api.h"
#include "archive/archive_results.h"
#include "archive/entry_names.h"
#include "archive/host_pack_input.h"
#include "packs/pack_reader.h"
#include "platform/platform.h"

namespace {

// A call's pack, opened and its table read.
struct OpenedPack {
  PackInput input;
  PackTable table;
  uint64_t timestamp;  // 0 for memory input
};

// Bits 0-2 of `flag`: `buf` names a file whose pack starts at `len`, or holds
// the pack itself, `len` bytes.
int OpenCallPack(PlatformPath path, const void* memory, LONG_PTR len, unsigned int flag, OpenedPack* pack) {
  *pack = OpenedPack{};
  if ((flag & kInputKindMask) == kInputFromFile) {
    // The offset is unsigned: a 32-bit host's offsets past 2 GB arrive negative.
    const int opened = OpenPackInFile(path, static_cast<ULONG_PTR>(len), &pack->input);
    if (opened != kArchiveOk) return opened;
    pack->timestamp = FileModifiedSeconds(path);
  } else {
    if (memory == nullptr || len < 0) return kArchiveUnknownFormat;
    OpenPackInMemory(static_cast<const uint8_t*>(memory), static_cast<uint64_t>(len), &pack->input);
  }
  const int result = ReadHostTable(pack->input.source, &pack->table);
  if (result != kArchiveOk) ClosePackInput(&pack->input);
  return result;
}

void CloseCallPack(OpenedPack* pack) {
  FreeHostTable(&pack->table);
  ClosePackInput(&pack->input);
}

ULONG_PTR Clamped(uint64_t value) {
  const uint64_t most = static_cast<ULONG_PTR>(-1);
  return static_cast<ULONG_PTR>(value < most ? value : most);
}

void SetRecordName(ArchiveRecord* record, const char* safeName) {
  strncpy(record->filename, safeName, kRecordNameUnits - 1);
}

void SetRecordName(ArchiveRecordW* record, const char* safeName) {
  WideFromPackName(safeName, record->filename, kRecordNameUnits);
}

// Everything but the (empty) path; the name is the one written into a folder.
template <typename Record>
void FillRecord(const OpenedPack& pack, const PackEntry& entry, Record* record) {
  memset(record, 0, sizeof *record);
  strncpy(record->method, PackMethodName(entry.method), kRecordMethodBytes - 1);
  record->position = Clamped(pack.input.file.start + entry.offset);
  record->compsize = Clamped(entry.storedSize);
  record->filesize = Clamped(entry.originalSize);
  record->timestamp = Clamped(pack.timestamp);
  char safeName[kSafeNameBytes];
  SafeEntryName(entry.name, safeName);
  SetRecordName(record, safeName);
  record->crc = entry.crc;
}

// N + 1 records in a movable block, the last one zeroed; *records is null on
// any failure.
template <typename Record>
int ListPack(PlatformPath path, const void* memory, LONG_PTR len, unsigned int flag, HLOCAL* records) {
  if (records == nullptr) return kArchiveCannotWrite;
  *records = nullptr;
  OpenedPack pack;
  int result = OpenCallPack(path, memory, len, flag, &pack);
  if (result != kArchiveOk) return result;
  const uint64_t bytes = (static_cast<uint64_t>(pack.table.count) + 1) * sizeof(Record);
  HLOCAL block = static_cast<HLOCAL>(PlatformAllocBlock(bytes));
  Record* list = block != nullptr ? static_cast<Record*>(PlatformLockBlock(block)) : nullptr;
  if (list == nullptr) {
    PlatformFreeBlock(block);
    result = kArchiveOutOfMemory;
  } else {
    for (uint32_t i = 0; i < pack.table.count; ++i) FillRecord(pack, pack.table.entries[i], &list[i]);
    PlatformUnlockBlock(block);
    *records = block;
  }
  CloseCallPack(&pack);
  return result;
}

template <typename Record>
int DescribeEntry(PlatformPath path, const void* memory, LONG_PTR len, const char* name, unsigned int flag,
                  Record* info) {
  if (info == nullptr) return kArchiveCannotWrite;
  OpenedPack pack;
  int result = OpenCallPack(path, memory, len, flag, &pack);
  if (result != kArchiveOk) return result;
  const int index = FindEntryByName(pack.table, name, (flag & kIgnoreCaseFlag) != 0);
  if (index < 0) {
    result = kArchiveNotFound;
  } else {
    FillRecord(pack, pack.table.entries[index], info);
  }
  CloseCallPack(&pack);
  return result;
}

}  // namespace

extern "C" int __stdcall GetArchiveInfo(LPCSTR buf, LONG_PTR len, unsigned int flag, HLOCAL* records) {
  return ListPack<ArchiveRecord>(AnsiPath(buf), buf, len, flag, records);
}

extern "C" int __stdcall GetArchiveInfoW(LPCWSTR buf, LONG_PTR len, unsigned int flag, HLOCAL* records) {
  return ListPack<ArchiveRecordW>(WidePath(buf), buf, len, flag, records);
}

extern "C" int __stdcall GetFileInfo(LPCSTR buf, LONG_PTR len, LPCSTR fileName, unsigned int flag,
                                     ArchiveRecord* info) {
  return DescribeEntry(AnsiPath(buf), buf, len, fileName, flag, info);
}

extern "C" int __stdcall GetFileInfoW(LPCWSTR buf, LONG_PTR len, LPCWSTR fileName, unsigned int flag,
                                      ArchiveRecordW* info) {
  // A name with no code page 932 form, or longer than any entry's, is in no
  // pack: it is looked for as no name at all, after the pack was checked.
  char name[kSafeNameBytes];
  const bool known = fileName != nullptr && PackNameFromWide(fileName, name, sizeof name);
  return DescribeEntry(WidePath(buf), buf, len, known ? name : nullptr, flag, info);
}
