// libFuzzer target over pack reading: recognition from the head, the entry
// table, and the extraction of every entry. Every answer is compared with
// the plain model in pack_model.cpp, and every entry that extracts must match
// the model's bytes exactly. Each entry is then extracted once more under
// the failure the input's byte 14 asks for (an allocation that fails, see
// fuzz_options.h) and the stop its byte 15 asks for (the progress callback
// stopping at a call), which may only turn the answer into kPackOutOfMemory
// or kPackStopped. No working buffer may be left over.
#include <string.h>

#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_options.h"
#include "fuzz/pack_model.h"
#include "packs/pack_reader.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"

namespace {

// What the host's first-bytes buffer holds for IsSupported.
const size_t kHostHeadBuffer = 2048;

struct ProgressWatch {
  uint64_t last;
  uint64_t total;
  int calls;
  int stopAtCall;  // 0: never
};

int WatchProgress(uint64_t done, uint64_t total, void* context) {
  ProgressWatch* watch = static_cast<ProgressWatch*>(context);
  FUZZ_CHECK(done <= total);
  FUZZ_CHECK(watch->calls == 0 ? done == 0 : done > watch->last);
  FUZZ_CHECK(watch->calls == 0 || total == watch->total);
  watch->last = done;
  watch->total = total;
  ++watch->calls;
  return watch->calls == watch->stopAtCall ? 1 : 0;
}

int ExtractWatched(const PackSource& source, const PackEntry& entry, int stopAtCall,
                   std::vector<uint8_t>* out, ProgressWatch* watch) {
  *watch = ProgressWatch{0, 0, 0, stopAtCall};
  uint8_t* data = nullptr;
  uint64_t size = 0;
  int result = ExtractPackEntry(source, entry, &data, &size, WatchProgress, watch);
  out->clear();
  if (result == kPackOk) {
    FUZZ_CHECK(size <= LargestOriginalSize(entry));
    FUZZ_CHECK((size == 0) == (data == nullptr));
    out->assign(data, data + size);
    PlatformFreeBuffer(data);
    FUZZ_CHECK(watch->calls >= 1 && watch->last == size && watch->total == size);
  } else {
    FUZZ_CHECK(data == nullptr && size == 0);
  }
  return result;
}

void CheckEntry(const ModelEntry& model, const PackEntry& entry) {
  FUZZ_CHECK(strcmp(entry.name, model.name.c_str()) == 0);
  FUZZ_CHECK(entry.method == model.method);
  FUZZ_CHECK(entry.offset == model.offset);
  FUZZ_CHECK(entry.storedSize == model.size);
  FUZZ_CHECK(entry.originalSize == model.originalSize);
  FUZZ_CHECK(entry.crc == model.crc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int liveBefore = PlatformLiveAllocations();
  const ModelPack model = ModelReadPack(data, size);

  uint8_t head[kHostHeadBuffer] = {};
  memcpy(head, data, size < sizeof head ? size : sizeof head);
  const bool looksLikePack = LooksLikePack(head, sizeof head, size);
  FUZZ_CHECK(looksLikePack == LooksLikePack(data, size < sizeof head ? size : sizeof head, size));

  const PackSource source = MemoryPackSource(data, size);
  PackTable table;
  int result = ReadPackTable(source, &table);
  FUZZ_CHECK(result == model.result);
  // A table that reads is recognised from its head.
  FUZZ_CHECK(result != kPackOk || looksLikePack);
  if (result != kPackOk) {
    FUZZ_CHECK(table.entries == nullptr && table.count == 0);
    FUZZ_CHECK(PlatformLiveAllocations() == liveBefore);
    return 0;
  }
  FUZZ_CHECK(table.kind == model.kind);
  FUZZ_CHECK(table.count == model.entries.size());

  FuzzOptions options = OptionsOf(data, size, 0);
  std::vector<uint8_t> got, expected, again;
  ProgressWatch watch;
  for (uint32_t i = 0; i < table.count; ++i) {
    const PackEntry& entry = table.entries[i];
    CheckEntry(model.entries[i], entry);
    FUZZ_CHECK(FindPackEntryAt(table, entry.offset) <= static_cast<int>(i));
    FUZZ_CHECK(FindPackEntry(table, entry.name, false) <= static_cast<int>(i));
    FUZZ_CHECK(FindPackEntry(table, entry.name, true) <= static_cast<int>(i));
    char safe[kSafeNameBytes];
    SafeEntryName(entry.name, safe);
    FUZZ_CHECK(safe[0] != 0 && strchr(safe, '/') == nullptr && strcmp(safe, ".") != 0 &&
               strcmp(safe, "..") != 0);

    result = ExtractWatched(source, entry, 0, &got, &watch);
    const int expectedResult = ModelExtract(data, size, model.entries[i], &expected);
    FUZZ_CHECK(result == expectedResult);
    if (result == kPackOk) FUZZ_CHECK(got == expected);

    // Once more, failing or stopping as the input asks.
    const int stopAtCall = options.progress >= kProgressStops ? 1 + options.stopRow % 4 : 0;
    if (options.allocationsBeforeFailure < 0 && stopAtCall == 0) continue;
    PlatformFailAllocationsAfter(options.allocationsBeforeFailure);
    const int failed = ExtractWatched(source, entry, stopAtCall, &again, &watch);
    PlatformFailAllocationsAfter(-1);
    FUZZ_CHECK(failed == result || failed == kPackOutOfMemory || failed == kPackStopped);
    if (failed == kPackOk) FUZZ_CHECK(again == got);
    if (failed == kPackStopped) FUZZ_CHECK(watch.calls == stopAtCall);
  }
  FreePackTable(&table);
  FUZZ_CHECK(PlatformLiveAllocations() == liveBefore);
  return 0;
}
