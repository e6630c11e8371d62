// Packs (FPK, PAR, PVA) as inputs of the converter's commands, read through
// the pack reader of packs/.
#pragma once

#include <stdint.h>

#include <string>

#include "cli/decode_picture.h"
#include "packs/pack_reader.h"

// Whether the file starts like a pack: one of the three magics and an entry
// table that is sane as far as its first 2 KB show. Games name their packs
// freely (PVA packs often .dat), so the extension plays no part.
bool IsPackFile(const std::string& path);

// Whether the file starts with one of the three magics. A file named on the
// command line that does is read as a pack, so that a damaged one is
// reported as such.
bool StartsLikePack(const std::string& path);

// Reads the whole entry table of the pack at `path` (free it with
// FreePackTable). False with the reason for the user.
bool ReadPackFile(const std::string& path, PackTable* table, std::string* reason);

// The original bytes of one entry of the pack at `path`, in a working buffer
// (free it with PlatformFreeBuffer; null for an empty entry). False with the
// reason for the user.
bool ReadPackEntry(const std::string& path, const PackEntry& entry, uint8_t** data, uint64_t* size,
                   std::string* reason);

// Writes the entry's original bytes to a new temporary file, so that the
// picture recognition and conversion read it as they read a loose file (an
// icon or a sprite is told by its file's size). *tempPath names it; remove
// it with RemoveTempFile. False with the reason for the user.
bool ExtractEntryToTempFile(const std::string& packPath, const PackEntry& entry, std::string* tempPath,
                            std::string* reason);
void RemoveTempFile(const std::string& tempPath);

// Whether the entry is a picture the current settings recognise (CurrentImage
// then describes it). -1 with the reason when it cannot be read, 0 for no
// picture, 1 for one.
int RecogniseEntry(const std::string& packPath, const PackEntry& entry, std::string* reason);

// The entry's name made safe as one file name in a folder.
std::string SafeFileName(const PackEntry& entry);

// How messages name an entry: the pack's path, a slash and the safe name.
std::string EntryShownName(const std::string& packPath, const PackEntry& entry);

// "FPK", "PAR" or "PVA".
const char* PackKindName(PackKind kind);
