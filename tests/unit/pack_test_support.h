// Shared pieces of the pack reader's tests: reading a whole pack's table and
// one entry with the leak checks of PluginTest.
#pragma once

#include <stdint.h>

#include <vector>

#include "packs/pack_reader.h"
#include "tests/fixtures/pack_builder.h"

// What extracting one entry gave, and the progress calls made on the way.
struct Extracted {
  int result = -99;
  Bytes data;
  std::vector<uint64_t> progress;  // `done` of each call
  uint64_t progressTotal = 0;
};

// Extracts `entry`, copying the bytes and freeing the working buffer; the
// progress callback stops at call number `stopAtCall` (1 the first; 0 never).
Extracted Extract(const PackSource& source, const PackEntry& entry, int stopAtCall = 0);

// Reads the table of `pack` from memory and extracts entry `index` (or only
// reads the table when `index` is -1). The table's result, else the entry's.
int ReadAndExtract(const Bytes& pack, int index, Extracted* extracted = nullptr);
