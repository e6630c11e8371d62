/*
 * Carries a pack from source to checked bytes in two steps: the table is read into a platform
 * buffer, then an entry is measured, decoded into further platform buffers and copied out. The
 * caller frees the table after its last use of the entries, while extraction frees its own
 * buffers.
 */
#include "tests/unit/pack_test_support.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

struct ProgressRecord {
  Extracted* extracted;
  int stopAtCall;
};

int RecordPackProgress(uint64_t done, uint64_t total, void* context) {
  ProgressRecord* record = static_cast<ProgressRecord*>(context);
  record->extracted->progress.push_back(done);
  record->extracted->progressTotal = total;
  // The call is recorded before the test, so the count is at least 1 and a `stopAtCall` of 0 never
  // matches; with 2, the second call returns 1.
  return static_cast<int>(record->extracted->progress.size()) == record->stopAtCall ? 1 : 0;
}

}  // namespace

int ReadWholeTable(const PackSource& source, PackTable* table) {
  int result = ReadPackHead(source, table);
  if (result != kPackOk) return result;
  // An empty pack skips the allocation, so null entries are not taken for lack of memory.
  if (table->count != 0) {
    table->entries = reinterpret_cast<PackEntry*>(PlatformAllocBuffer(PackEntriesSize(*table)));
    if (table->entries == nullptr) result = kPackOutOfMemory;
  }
  if (result == kPackOk) result = ReadPackEntries(source, *table);
  if (result != kPackOk) FreeWholeTable(table);
  return result;
}

void FreeWholeTable(PackTable* table) {
  PlatformFreeBuffer(reinterpret_cast<uint8_t*>(table->entries));
  table->entries = nullptr;
  table->count = 0;
}

Extracted Extract(const PackSource& source, const PackEntry& entry, int stopAtCall) {
  Extracted extracted;
  ProgressRecord record = {&extracted, stopAtCall};
  PackEntrySize size;
  extracted.result = MeasurePackEntry(source, entry, &size);
  if (extracted.result != kPackOk) return extracted;
  uint8_t* out = PlatformAllocBuffer(size.original);
  uint8_t* working = size.working != 0 ? PlatformAllocBuffer(size.working) : nullptr;
  // A null `working` is a failure only if room was asked for; a null `out` is one even for an
  // empty entry.
  if (out == nullptr || (size.working != 0 && working == nullptr)) {
    extracted.result = kPackOutOfMemory;
  } else {
    extracted.result = DecodePackEntry(source, entry, PackBlock{out, size.original},
                                       PackBlock{working, size.working}, RecordPackProgress, &record);
  }
  // The copy must come before the buffers are freed; on failure `data` stays empty but the
  // recorded progress is kept.
  if (extracted.result == kPackOk) extracted.data.assign(out, out + size.original);
  PlatformFreeBuffer(out);
  PlatformFreeBuffer(working);
  return extracted;
}

int ReadAndExtract(const Bytes& pack, int index, Extracted* extracted) {
  PackSource source = MemoryPackSource(pack.data(), pack.size());
  PackTable table;
  int result = ReadWholeTable(source, &table);
  if (result != kPackOk) {
    EXPECT_EQ(table.entries, nullptr);
    return result;
  }
  // An index out of range, such as -1, leaves `extracted` untouched and returns the table's
  // kPackOk.
  if (index >= 0 && index < static_cast<int>(table.count)) {
    Extracted got = Extract(source, table.entries[index]);
    result = got.result;
    if (extracted != nullptr) *extracted = got;
  }
  FreeWholeTable(&table);
  return result;
}
