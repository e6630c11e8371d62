// Packs (FPK, PAR, PVA) as inputs of the converter's commands: a pack file
// read into memory once, its table read by the core's pack reader, and each
// entry decoded in memory when it is wanted.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "packs/pack_reader.h"

// Whether the file starts like a pack: one of the three magics and an entry
// table that is sane as far as its first 2 KB show. Games name their packs
// freely (PVA packs often .dat), so the extension plays no part.
bool IsPackFile(const std::string& path);

// Whether the file starts with one of the three magics. A file named on the
// command line that does is read as a pack, so that a damaged one is
// reported as such.
bool StartsLikePack(const std::string& path);

// A pack file in memory with its table, whose records are the converter's.
struct PackInMemory {
  std::vector<uint8_t> bytes;
  PackTable table;
};

// Reads the pack at `path` and its whole entry table (release it with
// ReleasePack). False with the reason for the user.
bool ReadPack(const std::string& path, PackInMemory* pack, std::string* reason);
void ReleasePack(PackInMemory* pack);

// The original bytes of one entry, decoded once. False with the reason for
// the user.
bool ReadPackEntry(const PackInMemory& pack, const PackEntry& entry, std::vector<uint8_t>* bytes,
                   std::string* reason);

// The entry's name made safe as one file name in a folder.
std::string SafeFileName(const PackEntry& entry);

// How messages name an entry: the pack's path, a slash and the safe name.
std::string EntryShownName(const std::string& packPath, const PackEntry& entry);

// "FPK", "PAR" or "PVA".
const char* PackKindName(PackKind kind);
