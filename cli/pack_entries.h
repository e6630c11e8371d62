// Packs (FPK, PAR, PVA) as inputs of the converter's commands: a pack file
// read into memory once, its table read by the core's pack reader, and each
// entry had once when it is wanted: a stored entry where it lies in the
// pack's bytes, a compressed one decoded into a block of its own.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "packs/pack_reader.h"

// How much of a file tells whether it is a pack: what a host hands over.
const uint64_t kPackHeadBytes = 2048;

// Whether a file found in a folder is a pack, from its first `headSize`
// bytes and its size: one of the three magics and an entry table that is
// sane as far as the head shows. Games name their packs freely (PVA packs
// often .dat), so the extension plays no part.
bool IsPackHead(const uint8_t* head, uint64_t headSize, uint64_t fileSize);

// Whether a file named on the command line is read as a pack: it starts
// with one of the three magics, so that a damaged one is reported as such.
bool StartsLikePack(const std::vector<uint8_t>& bytes);

// A pack file in memory with its table, whose records are the converter's.
struct PackInMemory {
  std::vector<uint8_t> bytes;
  PackTable table;
  std::vector<PackEntry> entries;  // the room the table's records are read into
};

// Reads the table of the pack whose bytes are `bytes` (taken over). False
// with the reason for the user.
bool OpenPack(std::vector<uint8_t>&& bytes, PackInMemory* pack, std::string* reason);

// One entry's original bytes: where they lie in the pack for a stored entry,
// else decoded into `decoded`.
struct EntryBytes {
  const uint8_t* data;
  uint64_t size;
  std::vector<uint8_t> decoded;
};

// Has the entry's original bytes. False with the reason for the user.
bool ReadPackEntry(const PackInMemory& pack, const PackEntry& entry, EntryBytes* bytes, std::string* reason);

// The entry's name made safe as one file name in a folder.
std::string SafeFileName(const PackEntry& entry);

// How messages name an entry: the pack's path, a slash and the safe name.
std::string EntryShownName(const std::string& packPath, const PackEntry& entry);

// "FPK", "PAR" or "PVA".
const char* PackKindName(PackKind kind);
