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
  return static_cast<int>(record->extracted->progress.size()) == record->stopAtCall ? 1 : 0;
}

}  // namespace

Extracted Extract(const PackSource& source, const PackEntry& entry, int stopAtCall) {
  Extracted extracted;
  ProgressRecord record = {&extracted, stopAtCall};
  uint8_t* data = reinterpret_cast<uint8_t*>(1);
  uint64_t size = 99;
  extracted.result = ExtractPackEntry(source, entry, &data, &size, RecordPackProgress, &record);
  if (extracted.result == kPackOk) {
    if (size != 0) extracted.data.assign(data, data + size);
    PlatformFreeBuffer(data);
  } else {
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
  }
  return extracted;
}

int ReadAndExtract(const Bytes& pack, int index, Extracted* extracted) {
  PackSource source = MemoryPackSource(pack.data(), pack.size());
  PackTable table;
  int result = ReadPackTable(source, &table);
  if (result != kPackOk) {
    EXPECT_EQ(table.entries, nullptr);
    return result;
  }
  if (index >= 0 && index < static_cast<int>(table.count)) {
    Extracted got = Extract(source, table.entries[index]);
    result = got.result;
    if (extracted != nullptr) *extracted = got;
  }
  FreePackTable(&table);
  return result;
}
