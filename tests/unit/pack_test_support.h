// Shared pieces of the pack reader's tests: reading a whole pack's table and
// one entry, sizes first, into blocks of the platform layer's (so that the
// leak checks of PluginTest see them and a test can make them fail).
#pragma once

#include <stdint.h>

#include <vector>

#include "packs/pack_reader.h"
#include "tests/fixtures/pack_builder.h"

// Reads the head and every record, the records in a working buffer (free
// with FreeWholeTable). The reader's result, or kPackOutOfMemory when the
// buffer cannot be had; on failure `table` holds no records.
int ReadWholeTable(const PackSource& source, PackTable* table);
void FreeWholeTable(PackTable* table);

// What extracting one entry gave, and the progress calls made on the way.
struct Extracted {
  int result = -99;
  Bytes data;
  std::vector<uint64_t> progress;  // `done` of each call
  uint64_t progressTotal = 0;
};

// Measures `entry`, decodes it into a working buffer of exactly its size
// (with a working one beside where the source needs it) and copies the
// bytes; kPackOutOfMemory when a buffer cannot be had. The progress callback
// stops at call number `stopAtCall` (1 the first; 0 never).
Extracted Extract(const PackSource& source, const PackEntry& entry, int stopAtCall = 0);

// Reads the table of `pack` from memory and extracts entry `index` (or only
// reads the table when `index` is -1). The table's result, else the entry's.
int ReadAndExtract(const Bytes& pack, int index, Extracted* extracted = nullptr);
