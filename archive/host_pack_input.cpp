#include "archive/host_pack_input.h"

#include <windows.h>

#include "archive/archive_results.h"

namespace {

// Bytes looked at around each possible start: a host's head is 2 KB.
const uint64_t kHeadBytes = 2048;
const uint64_t kScanChunk = 64 * 1024;

// The entry whose data start at `offset`. An empty entry has no data of its
// own and shares its offset with the entry after it: the one with data wins.
int EntryAt(const PackTable& table, uint64_t offset) {
  const int first = FindPackEntryAt(table, offset);
  if (first < 0 || table.entries[first].storedSize != 0) return first;
  for (uint32_t i = static_cast<uint32_t>(first) + 1; i < table.count; ++i) {
    if (table.entries[i].offset == offset && table.entries[i].storedSize != 0) return static_cast<int>(i);
  }
  return first;
}

// The table of a pack at `start` and the entry at `position`: kArchiveOk,
// or kArchiveNotFound when the pack has no entry there.
int LookAt(PackInput* input, uint64_t start, uint64_t position, PackTable* table, int* index) {
  input->file.start = start;
  input->source = FilePackSource(&input->file);
  int result = ReadHostTable(input->source, table);
  if (result != kArchiveOk) return result;
  *index = EntryAt(*table, position - start);
  if (*index >= 0) return kArchiveOk;
  FreeHostTable(table);
  return kArchiveNotFound;
}

}  // namespace

int OpenPackInFile(PlatformPath path, uint64_t start, PackInput* input) {
  *input = PackInput{PackFile{PlatformOpenRead(path), start}, PackSource{}};
  if (input->file.file == kNoFile) return kArchiveCannotRead;
  input->source = FilePackSource(&input->file);
  if (input->source.size == 0) {
    ClosePackInput(input);
    return kArchiveUnknownFormat;
  }
  return kArchiveOk;
}

void OpenPackInMemory(const uint8_t* bytes, uint64_t size, PackInput* input) {
  *input = PackInput{PackFile{kNoFile, 0}, MemoryPackSource(bytes, size)};
}

void ClosePackInput(PackInput* input) {
  if (input->file.file != kNoFile) PlatformClose(input->file.file);
  input->file.file = kNoFile;
}

int ReadHostTable(const PackSource& source, PackTable* table) {
  int result = ReadPackHead(source, table);
  if (result != kPackOk) return ArchiveResultOf(result);
  if (table->count != 0) {
    table->entries = reinterpret_cast<PackEntry*>(PlatformAllocBuffer(PackEntriesSize(*table)));
    if (table->entries == nullptr) {
      table->count = 0;
      return kArchiveOutOfMemory;
    }
  }
  result = ReadPackEntries(source, *table);
  if (result != kPackOk) FreeHostTable(table);
  return ArchiveResultOf(result);
}

void FreeHostTable(PackTable* table) {
  PlatformFreeBuffer(reinterpret_cast<uint8_t*>(table->entries));
  table->entries = nullptr;
  table->count = 0;
}

int FindPackHolding(PlatformPath path, uint64_t position, PackInput* input, PackTable* table, int* index) {
  int result = OpenPackInFile(path, 0, input);
  if (result != kArchiveOk) return result;
  const uint64_t fileSize = input->source.size;
  result = LookAt(input, 0, position, table, index);
  if (result == kArchiveOk || result == kArchiveCannotRead || result == kArchiveOutOfMemory) {
    if (result != kArchiveOk) ClosePackInput(input);
    return result;
  }
  // What to answer when no pack further in has the entry either.
  int answer = result;

  // A pack further in starts before its entries' data: look for heads that
  // the reader takes for a pack's, chunk by chunk, each chunk overlapping the
  // next by a head so that every start is seen with its whole head.
  uint8_t* chunk = PlatformAllocBuffer(kScanChunk + kHeadBytes);
  if (chunk == nullptr) {
    ClosePackInput(input);
    return kArchiveOutOfMemory;
  }
  for (uint64_t base = 0; base < position && result != kArchiveOk; base += kScanChunk) {
    const uint64_t wanted = kScanChunk + kHeadBytes;
    const uint64_t got =
        PlatformSeek(input->file.file, base) ? PlatformRead(input->file.file, chunk, wanted) : 0;
    if (got == 0) break;
    for (uint64_t at = 0; at < kScanChunk && at < got && base + at < position; ++at) {
      const uint64_t start = base + at;
      if (start == 0) continue;
      const uint64_t head = got - at < kHeadBytes ? got - at : kHeadBytes;
      if (!LooksLikePack(chunk + at, head, fileSize - start)) continue;
      result = LookAt(input, start, position, table, index);
      if (result == kArchiveOk) break;
      if (result == kArchiveNotFound && answer == kArchiveUnknownFormat) answer = kArchiveNotFound;
    }
  }
  PlatformFreeBuffer(chunk);
  if (result == kArchiveOk) return kArchiveOk;
  ClosePackInput(input);
  return answer;
}

uint64_t FileModifiedSeconds(PlatformPath path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  BOOL known = FALSE;
  if (path.ansi != nullptr) {
    known = GetFileAttributesExA(path.ansi, GetFileExInfoStandard, &data);
  } else if (path.wide != nullptr) {
    known = GetFileAttributesExW(path.wide, GetFileExInfoStandard, &data);
  }
  if (!known) return 0;
  // FILETIME counts 100 ns steps from 1601; Unix time starts 11644473600 s later.
  const uint64_t ticks =
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  const uint64_t seconds = ticks / 10000000u;
  const uint64_t unixEpoch = 11644473600u;
  return seconds > unixEpoch ? seconds - unixEpoch : 0;
}
