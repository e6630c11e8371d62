// libFuzzer target over pack reading: recognition from the head, the entry
// table, and the extraction of every entry, sizes first, into blocks of the
// fuzzer's own. Every answer is compared with the plain model in
// pack_model.cpp, and every entry that extracts must match the model's bytes
// exactly; a block one byte too small is refused with nothing written, and a
// stored entry is found where it lies in memory. Each entry is then
// extracted once more from a source that copies every read (so that the
// compressed ones go through working room), under the failure the input's
// byte 14 asks for (an allocation that fails, see fuzz_options.h) and the
// stop its byte 15 asks for (the progress callback stopping at a call),
// which may only turn the answer into kPackOutOfMemory or kPackStopped. No
// working buffer may be left over.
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

// The same bytes, read by copying as from a file.
PackSource CopyingSource(const PackSource& memory) {
  PackSource copying = memory;
  copying.bytes = nullptr;
  return copying;
}

bool AllZero(const uint8_t* bytes, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

int ExtractWatched(const PackSource& source, const PackEntry& entry, int stopAtCall,
                   std::vector<uint8_t>* out, ProgressWatch* watch) {
  *watch = ProgressWatch{0, 0, 0, stopAtCall};
  out->clear();
  PackEntrySize size;
  int result = MeasurePackEntry(source, entry, &size);
  if (result != kPackOk) return result;
  FUZZ_CHECK(size.original <= LargestOriginalSize(entry));
  FUZZ_CHECK(size.working == (entry.method != PackStored && source.bytes == nullptr ? entry.storedSize : 0));
  uint8_t* data = PlatformAllocBuffer(size.original);
  uint8_t* working = size.working != 0 ? PlatformAllocBuffer(size.working) : nullptr;
  if (data == nullptr || (size.working != 0 && working == nullptr)) {
    result = kPackOutOfMemory;
  } else {
    if (size.original != 0) {
      FUZZ_CHECK(DecodePackEntry(source, entry, PackBlock{data, size.original - 1},
                                 PackBlock{working, size.working}, WatchProgress,
                                 watch) == kPackBlockTooSmall);
      FUZZ_CHECK(watch->calls == 0 && AllZero(data, size.original));
    }
    if (size.working != 0) {
      FUZZ_CHECK(DecodePackEntry(source, entry, PackBlock{data, size.original},
                                 PackBlock{working, size.working - 1}, WatchProgress,
                                 watch) == kPackBlockTooSmall);
      FUZZ_CHECK(watch->calls == 0 && AllZero(data, size.original));
    }
    result = DecodePackEntry(source, entry, PackBlock{data, size.original}, PackBlock{working, size.working},
                             WatchProgress, watch);
  }
  if (result == kPackOk) {
    out->assign(data, data + size.original);
    FUZZ_CHECK(watch->calls >= 1 && watch->last == size.original && watch->total == size.original);
  }
  PlatformFreeBuffer(data);
  PlatformFreeBuffer(working);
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
  int result = ReadPackHead(source, &table);
  std::vector<PackEntry> entries;
  if (result == kPackOk) {
    entries.resize(table.count);
    table.entries = entries.data();
    result = ReadPackEntries(source, table);
  } else {
    FUZZ_CHECK(table.entries == nullptr && table.count == 0);
  }
  FUZZ_CHECK(result == model.result);
  // A table that reads is recognised from its head.
  FUZZ_CHECK(result != kPackOk || looksLikePack);
  if (result != kPackOk) {
    FUZZ_CHECK(PlatformLiveAllocations() == liveBefore);
    return 0;
  }
  FUZZ_CHECK(table.kind == model.kind);
  FUZZ_CHECK(table.count == model.entries.size());

  FuzzOptions options = OptionsOf(data, size, 0);
  const PackSource copying = CopyingSource(source);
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
    const uint8_t* inPlace = StoredPackBytes(source, entry);
    FUZZ_CHECK(inPlace == (entry.method == PackStored ? data + entry.offset : nullptr));
    FUZZ_CHECK(StoredPackBytes(copying, entry) == nullptr);
    if (inPlace != nullptr)
      FUZZ_CHECK(got.size() == entry.storedSize &&
                 (got.empty() || memcmp(inPlace, got.data(), got.size()) == 0));

    // Once more by copying reads, failing or stopping as the input asks.
    const int stopAtCall = options.progress >= kProgressStops ? 1 + options.stopRow % 4 : 0;
    PlatformFailAllocationsAfter(options.allocationsBeforeFailure);
    const int failed = ExtractWatched(copying, entry, stopAtCall, &again, &watch);
    PlatformFailAllocationsAfter(-1);
    FUZZ_CHECK(failed == result || failed == kPackOutOfMemory || failed == kPackStopped);
    if (failed == kPackOk) FUZZ_CHECK(again == got);
    if (failed == kPackStopped) FUZZ_CHECK(watch.calls == stopAtCall);
  }
  FUZZ_CHECK(PlatformLiveAllocations() == liveBefore);
  return 0;
}
