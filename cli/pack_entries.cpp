#include "cli/pack_entries.h"

#include <stdlib.h>
#include <string.h>

#include "cli/decode_picture.h"
#include "cli/file_system.h"
#include "cli/messages.h"

namespace {

// What a host hands over to tell a pack, and what IsPackFile reads.
const int kHeadBytes = 2048;

// Reads up to kHeadBytes from the start of a regular file; false when it
// cannot. *fileSize tells the file's size.
bool ReadHead(const std::string& path, std::vector<uint8_t>* head, uint64_t* fileSize) {
  return ReadFileStart(path, kHeadBytes, head, fileSize, nullptr) == kFileOk;
}

}  // namespace

bool IsPackFile(const std::string& path) {
  std::vector<uint8_t> head;
  uint64_t fileSize = 0;
  return ReadHead(path, &head, &fileSize) && !head.empty() &&
         LooksLikePack(head.data(), head.size(), fileSize);
}

bool StartsLikePack(const std::string& path) {
  std::vector<uint8_t> head;
  uint64_t fileSize = 0;
  return ReadHead(path, &head, &fileSize) && StartsWithPackMagic(head.data(), head.size());
}

bool ReadPack(const std::string& path, PackInMemory* pack, std::string* reason) {
  memset(&pack->table, 0, sizeof pack->table);
  if (!ReadInputFile(path, &pack->bytes, reason)) return false;
  const PackSource source = MemoryPackSource(pack->bytes.data(), pack->bytes.size());
  int result = ReadPackHead(source, &pack->table);
  if (result == kPackOk && pack->table.count != 0) {
    const uint64_t bytes = PackEntriesSize(pack->table);
    pack->table.entries =
        bytes <= SIZE_MAX ? static_cast<PackEntry*>(malloc(static_cast<size_t>(bytes))) : nullptr;
    if (pack->table.entries == nullptr) result = kPackOutOfMemory;
  }
  if (result == kPackOk) result = ReadPackEntries(source, pack->table);
  if (result != kPackOk) {
    ReleasePack(pack);
    *reason = PackFailure(result);
  }
  return result == kPackOk;
}

void ReleasePack(PackInMemory* pack) {
  free(pack->table.entries);
  memset(&pack->table, 0, sizeof pack->table);
  pack->bytes.clear();
}

bool ReadPackEntry(const PackInMemory& pack, const PackEntry& entry, std::vector<uint8_t>* bytes,
                   std::string* reason) {
  bytes->clear();
  const PackSource source = MemoryPackSource(pack.bytes.data(), pack.bytes.size());
  PackEntrySize size;
  int result = MeasurePackEntry(source, entry, &size);
  uint8_t* data = nullptr;
  if (result == kPackOk && size.original != 0) {
    data = size.original <= SIZE_MAX ? static_cast<uint8_t*>(malloc(static_cast<size_t>(size.original)))
                                     : nullptr;
    if (data == nullptr) result = kPackOutOfMemory;
  }
  // A pack in memory needs no working room.
  if (result == kPackOk)
    result = DecodePackEntry(source, entry, PackBlock{data, size.original}, PackBlock{nullptr, 0}, nullptr,
                             nullptr);
  if (result == kPackOk) bytes->assign(data, data + size.original);
  free(data);
  if (result != kPackOk) *reason = EntryFailure(result);
  return result == kPackOk;
}

std::string SafeFileName(const PackEntry& entry) {
  char safe[kSafeNameBytes];
  SafeEntryName(entry.name, safe);
  return safe;
}

std::string EntryShownName(const std::string& packPath, const PackEntry& entry) {
  return packPath + "/" + SafeFileName(entry);
}

const char* PackKindName(PackKind kind) {
  switch (kind) {
    case PackFpk:
      return "FPK";
    case PackPar:
      return "PAR";
    case PackPva:
      break;
  }
  return "PVA";
}
