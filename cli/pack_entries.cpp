#include "cli/pack_entries.h"

#include <string.h>

#include "cli/decode_picture.h"
#include "cli/file_system.h"
#include "cli/messages.h"
#include "platform/platform.h"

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
  const int result = ReadPackTable(MemoryPackSource(pack->bytes.data(), pack->bytes.size()), &pack->table);
  if (result != kPackOk) *reason = PackFailure(result);
  return result == kPackOk;
}

void ReleasePack(PackInMemory* pack) {
  FreePackTable(&pack->table);
  pack->bytes.clear();
}

bool ReadPackEntry(const PackInMemory& pack, const PackEntry& entry, std::vector<uint8_t>* bytes,
                   std::string* reason) {
  bytes->clear();
  uint8_t* data = nullptr;
  uint64_t size = 0;
  const int result = ExtractPackEntry(MemoryPackSource(pack.bytes.data(), pack.bytes.size()), entry, &data,
                                      &size, nullptr, nullptr);
  if (result != kPackOk) {
    *reason = EntryFailure(result);
    return false;
  }
  bytes->assign(data, data + size);
  PlatformFreeBuffer(data);
  return true;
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
