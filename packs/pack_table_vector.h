// For front ends in C++ that keep a pack's records in a std::vector: the
// head and the table read into it, pack_reader.h's two calls in one. The
// core itself takes no memory; this header is the caller's side of it.
#pragma once

#include <vector>

#include "packs/pack_reader.h"

// Reads the head of the pack `source` reads into *table and its records
// into *entries (made as large as the head's count, which ReadPackHead has
// checked against the records present), then points the table at them.
// kPackOk, or the reader's result with *entries empty.
inline int ReadPackTableInto(const PackSource& source, PackTable* table, std::vector<PackEntry>* entries) {
  entries->clear();
  int result = ReadPackHead(source, table);
  if (result == kPackOk) {
    entries->resize(table->count);
    table->entries = entries->data();
    result = ReadPackEntries(source, *table);
  }
  if (result != kPackOk) {
    entries->clear();
    table->count = 0;
    table->entries = nullptr;
  }
  return result;
}
