/*
 * Gives the commands access to a pack held in memory. OpenPack takes over the file's bytes and
 * reads the table; ReadPackEntry then serves entries from the same PackInMemory, building a fresh
 * source over its bytes each time.
 */
#include "cli/pack_entries.h"

#include "cli/messages.h"
#include "packs/pack_table_vector.h"

bool IsPackHead(const uint8_t* head, uint64_t headSize, uint64_t fileSize) {
  return headSize > 0 && LooksLikePack(head, headSize, fileSize);
}

bool StartsLikePack(const std::vector<uint8_t>& bytes) {
  return StartsWithPackMagic(bytes.data(), bytes.size());
}

bool OpenPack(std::vector<uint8_t>&& bytes, PackInMemory* pack, std::string* reason) {
  // The bytes move in first because the source is built on their address inside *pack.
  pack->bytes = std::move(bytes);
  const PackSource source = MemoryPackSource(pack->bytes.data(), pack->bytes.size());
  const int result = ReadPackTableInto(source, &pack->table, &pack->entries);
  if (result != kPackOk) *reason = PackFailure(result);
  return result == kPackOk;
}

bool ReadPackEntry(const PackInMemory& pack, const PackEntry& entry, EntryBytes* bytes, std::string* reason) {
  const PackSource source = MemoryPackSource(pack.bytes.data(), pack.bytes.size());
  bytes->decoded.clear();
  // A stored entry is not copied: data points into pack.bytes, so the pack must outlive *bytes
  // unchanged. Null means the entry has to be decoded.
  bytes->data = StoredPackBytes(source, entry);
  bytes->size = entry.storedSize;
  if (bytes->data != nullptr) return true;
  PackEntrySize size;
  int result = MeasurePackEntry(source, entry, &size);
  // Where size_t has 32 bits, the cast below would cut a larger size short.
  if (result == kPackOk && size.original > SIZE_MAX) result = kPackOutOfMemory;
  // A pack in memory needs no working room.
  if (result == kPackOk) {
    bytes->decoded.resize(static_cast<size_t>(size.original));
    result = DecodePackEntry(source, entry, PackBlock{bytes->decoded.data(), size.original},
                             PackBlock{nullptr, 0}, nullptr, nullptr);
  }
  if (result != kPackOk) {
    bytes->decoded.clear();
    bytes->size = 0;
    *reason = EntryFailure(result);
    return false;
  }
  // This points into the object's own vector, so a copied EntryBytes would still refer to the
  // first one's block.
  bytes->data = bytes->decoded.data();
  bytes->size = bytes->decoded.size();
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
