// Packs built by the test's own writer read back entry for entry, byte for
// byte, through every method and kind, from memory and from a file.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/pack_file_source.h"
#include "packs/pack_reader.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/unit/pack_test_support.h"
#include "tests/unit/test_support.h"

namespace {

struct KindAndMethod {
  const char* label;
  PackKind kind;
  PackMethod method;  // as packed
  PackMethod listed;  // as the reader lists it
};

const KindAndMethod kWays[] = {
    {"FPK stored", PackFpk, PackStored, PackStored}, {"FPK LZSS", PackFpk, PackLzss, PackLzss},
    {"PAR stored", PackPar, PackStored, PackStored}, {"PAR LZSS", PackPar, PackLzss, PackLzss},
    {"PAR zlib", PackPar, PackZlib, PackZlib},       {"PVA", PackPva, PackZlib, PackPvaBlock},
};

// Empty, tiny, odd-sized, incompressible, real-sized and all-zero files.
std::vector<PackFileSpec> Files(PackMethod method) {
  return {
      {"empty.pgd", Bytes(), method},
      {"one.pid", Bytes(1, 0x5A), method},
      {"run.psp", Bytes(4099, 0xAA), method},
      {"noise.bin", RandomBytes(70001, 3), method},
      {"title.pgd", PictureLikeBytes(200 * 1024 + 3, 4), method},
      {"big.pgd", PictureLikeBytes(1 << 20, 5), method},
      // As compressible as data can be: the most a method makes of its
      // stored size must still be believed.
      {"zeros.pgd", Bytes(1 << 20, 0), method},
  };
}

using PackRoundTripTest = PluginTest;

void ExpectRoundTrip(const PackSource& source, const KindAndMethod& way,
                     const std::vector<PackFileSpec>& files) {
  PackTable table;
  ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
  EXPECT_EQ(table.kind, way.kind);
  ASSERT_EQ(table.count, files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    const PackEntry& entry = table.entries[i];
    EXPECT_STREQ(entry.name, files[i].name.c_str());
    EXPECT_EQ(entry.method, way.listed);
    EXPECT_EQ(entry.originalSize, files[i].data.size());
    EXPECT_EQ(entry.crc, way.kind == PackPva ? PackCrc32(files[i].data) : 0u);
    EXPECT_EQ(entry.offset % 4, 0u);
    EXPECT_LE(entry.originalSize, LargestOriginalSize(entry));
    Extracted got = Extract(source, entry);
    ASSERT_EQ(got.result, kPackOk);
    EXPECT_TRUE(got.data == files[i].data);
    // Progress runs from 0 to the total, never back, in steps of a sensible
    // size: a call at least every 256 KiB, not more than one per 4 KiB.
    ASSERT_GE(got.progress.size(), 1u);
    EXPECT_EQ(got.progress.front(), 0u);
    EXPECT_EQ(got.progress.back(), files[i].data.size());
    EXPECT_EQ(got.progressTotal, files[i].data.size());
    for (size_t p = 1; p < got.progress.size(); ++p) {
      EXPECT_GT(got.progress[p], got.progress[p - 1]);
      EXPECT_LE(got.progress[p] - got.progress[p - 1], 256u * 1024);
    }
    EXPECT_LE(got.progress.size(), 2 + files[i].data.size() / 4096);
  }
  FreeWholeTable(&table);
}

TEST_F(PackRoundTripTest, EveryKindAndMethodFromMemoryAndFile) {
  for (const KindAndMethod& way : kWays) {
    SCOPED_TRACE(way.label);
    std::vector<PackFileSpec> files = Files(way.method);
    Bytes pack = BuildPack(way.kind, files);
    ASSERT_TRUE(LooksLikePack(pack.data(), pack.size() < 2048 ? pack.size() : 2048, pack.size()));
    ExpectRoundTrip(MemoryPackSource(pack.data(), pack.size()), way, files);

    // In a file, after 13 bytes of something else, as a host may hand over
    // a pack inside a larger file.
    Bytes embedded(13 + pack.size(), 0xEE);
    std::copy(pack.begin(), pack.end(), embedded.begin() + 13);
    std::string path = WriteTempFile("pack.bin", embedded);
    PackFile file = {PlatformOpenRead(AnsiPath(path.c_str())), 13};
    ASSERT_NE(file.file, kNoFile);
    PackSource source = FilePackSource(&file);
    EXPECT_EQ(source.size, pack.size());
    ExpectRoundTrip(source, way, files);
    PlatformClose(file.file);
  }
}

TEST_F(PackRoundTripTest, MixedMethodsAndLongNamesInOnePack) {
  // A stored FPK entry may use all 16 name bytes; a compressed one 15.
  std::vector<PackFileSpec> files = {
      {"sixteen_bytes_ab", PictureLikeBytes(999, 1), PackStored},
      {"fifteen_bytes_a", PictureLikeBytes(5000, 2), PackLzss},
      {"\x83\x5C\x83\x74\x83\x67.pgd", PictureLikeBytes(3000, 3), PackZlib},  // "ソフト.pgd"
  };
  Bytes pack = BuildPack(PackPar, files);
  PackSource source = MemoryPackSource(pack.data(), pack.size());
  PackTable table;
  ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
  ASSERT_EQ(table.count, 3u);
  const PackMethod methods[] = {PackStored, PackLzss, PackZlib};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(table.entries[i].name, files[i].name.c_str());
    EXPECT_EQ(table.entries[i].method, methods[i]);
    EXPECT_TRUE(Extract(source, table.entries[i]).data == files[i].data);
  }
  FreeWholeTable(&table);

  // PVA keeps all 16 bytes as the name.
  Bytes pva = BuildPack(PackPva, {{"sixteen_bytes_ab", Bytes(10, 1)}});
  source = MemoryPackSource(pva.data(), pva.size());
  ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
  EXPECT_STREQ(table.entries[0].name, "sixteen_bytes_ab");
  FreeWholeTable(&table);
}

TEST_F(PackRoundTripTest, LookUpFindsTheFirstOfDuplicateNames) {
  Bytes pack = BuildPack(PackPar, {{"a.pgd", Bytes(8, 1), PackStored},
                                   {"Dup.pgd", Bytes(8, 2), PackLzss},
                                   {"dup.pgd", Bytes(8, 3), PackZlib},
                                   {"Dup.pgd", Bytes(8, 4), PackStored},
                                   {"\x83\x41.pgd", Bytes(8, 5), PackStored},  // "ア.pgd": trail byte 'A'
                                   {"\x83\x61.pgd", Bytes(8, 6), PackStored}});
  PackSource source = MemoryPackSource(pack.data(), pack.size());
  PackTable table;
  ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
  ASSERT_EQ(table.count, 6u);
  struct Look {
    const char* name;
    bool ignoreCase;
    int found;
  };
  const Look looks[] = {
      {"Dup.pgd", false, 1},     {"dup.pgd", false, 2}, {"DUP.PGD", true, 1}, {"dup.pgd", true, 1},
      {"DUP.PGD", false, -1},    {"dup", true, -1},     {"", false, -1},      {"a.pgd2", false, -1},
      {"\x83\x61.pgd", true, 5},  // a trail byte is not a letter
      {"\x83\x41.PGD", true, 4},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    EXPECT_EQ(FindPackEntry(table, look.name, look.ignoreCase), look.found);
  }
  EXPECT_EQ(FindPackEntry(table, nullptr, false), -1);
  EXPECT_EQ(FindPackEntryAt(table, table.entries[3].offset), 3);
  EXPECT_EQ(FindPackEntryAt(table, table.entries[3].offset + 1), -1);
  EXPECT_TRUE(Extract(source, table.entries[FindPackEntry(table, "dup.pgd", true)]).data == Bytes(8, 2));
  FreeWholeTable(&table);
}

TEST_F(PackRoundTripTest, StopsWhenTheProgressCallbackAsks) {
  for (const KindAndMethod& way : kWays) {
    SCOPED_TRACE(way.label);
    Bytes pack = BuildPack(way.kind, {{"big.pgd", PictureLikeBytes(300000, 9), way.method}});
    PackSource source = MemoryPackSource(pack.data(), pack.size());
    PackTable table;
    ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
    for (int stopAt : {1, 2, 6}) {  // at 0, on the way, at the total
      Extracted got = Extract(source, table.entries[0], stopAt);
      EXPECT_EQ(got.result, kPackStopped) << stopAt;
      EXPECT_EQ(got.progress.size(), size_t(stopAt));
    }
    FreeWholeTable(&table);
  }
}

TEST_F(PackRoundTripTest, EachFailedAllocationGivesOutOfMemoryAndLeaksNothing) {
  for (const KindAndMethod& way : kWays) {
    SCOPED_TRACE(way.label);
    Bytes data = PictureLikeBytes(100000, 11);
    Bytes pack = BuildPack(way.kind, {{"x.pgd", data, way.method}, {"y.pgd", data, way.method}});
    PackSource source = MemoryPackSource(pack.data(), pack.size());
    bool succeeded = false;
    for (int allowed = 0; allowed < 20 && !succeeded; ++allowed) {
      SCOPED_TRACE(allowed);
      const int live = PlatformLiveAllocations();
      PlatformFailAllocationsAfter(allowed);
      PackTable table;
      int result = ReadWholeTable(source, &table);
      Extracted got;
      if (result == kPackOk) {
        got = Extract(source, table.entries[1]);
        result = got.result;
        FreeWholeTable(&table);
      }
      PlatformFailAllocationsAfter(-1);
      EXPECT_EQ(PlatformLiveAllocations(), live);
      if (result == kPackOk) {
        EXPECT_TRUE(got.data == data);
        succeeded = true;
      } else {
        EXPECT_EQ(result, kPackOutOfMemory);
      }
    }
    EXPECT_TRUE(succeeded);
  }
}

// The same bytes, counted as they are read: `bytes` left null, the reader
// takes it for a source it must copy from, as from a file.
struct CountedReads {
  const Bytes* pack;
  uint64_t bytesRead;
};

uint64_t ReadCounted(void* context, uint64_t offset, void* destination, uint64_t count) {
  CountedReads* counted = static_cast<CountedReads*>(context);
  memcpy(destination, counted->pack->data() + offset, static_cast<size_t>(count));
  counted->bytesRead += count;
  return count;
}

int CountProgress(uint64_t, uint64_t, void* context) {
  ++*static_cast<int*>(context);
  return 0;
}

// Sizes first, then the caller's blocks: a block one byte short, out or
// working, is refused before anything is written or reported; a larger one
// takes exactly the entry.
TEST_F(PackRoundTripTest, DecodesIntoTheCallersBlocksSizesFirst) {
  const Bytes data = PictureLikeBytes(5000, 21);
  const uint8_t kGuard = 0xA5;
  for (const KindAndMethod& way : kWays) {
    const Bytes pack = BuildPack(way.kind, {{"one.pgd", data, way.method}});
    CountedReads counted = {&pack, 0};
    const PackSource memory = MemoryPackSource(pack.data(), pack.size());
    const PackSource copying = {&counted, pack.size(), ReadCounted, nullptr};
    for (const PackSource* source : {&memory, &copying}) {
      SCOPED_TRACE(std::string(way.label) + (source == &memory ? " in memory" : " copied"));
      PackTable table;
      ASSERT_EQ(ReadWholeTable(*source, &table), kPackOk);
      const PackEntry entry = table.entries[0];
      FreeWholeTable(&table);
      PackEntrySize size;
      ASSERT_EQ(MeasurePackEntry(*source, entry, &size), kPackOk);
      EXPECT_EQ(size.original, data.size());
      const bool needsRoom = source == &copying && way.method != PackStored;
      EXPECT_EQ(size.working, needsRoom ? entry.storedSize : 0u);

      Bytes working(size.working, 0);
      Bytes out(size.original + 8, kGuard);
      int calls = 0;
      EXPECT_EQ(DecodePackEntry(*source, entry, PackBlock{out.data(), size.original - 1},
                                PackBlock{working.data(), working.size()}, CountProgress, &calls),
                kPackBlockTooSmall);
      if (needsRoom) {
        EXPECT_EQ(DecodePackEntry(*source, entry, PackBlock{out.data(), out.size()},
                                  PackBlock{working.data(), working.size() - 1}, CountProgress, &calls),
                  kPackBlockTooSmall);
        EXPECT_EQ(DecodePackEntry(*source, entry, PackBlock{out.data(), out.size()}, PackBlock{nullptr, 0},
                                  CountProgress, &calls),
                  kPackBlockTooSmall);
      }
      EXPECT_EQ(out, Bytes(out.size(), kGuard));
      EXPECT_EQ(working, Bytes(working.size(), 0));
      EXPECT_EQ(calls, 0);

      ASSERT_EQ(DecodePackEntry(*source, entry, PackBlock{out.data(), out.size()},
                                PackBlock{working.data(), working.size()}, CountProgress, &calls),
                kPackOk);
      EXPECT_TRUE(Bytes(out.begin(), out.begin() + data.size()) == data);
      EXPECT_EQ(Bytes(out.begin() + data.size(), out.end()), Bytes(8, kGuard));
      EXPECT_GE(calls, 1);
    }
  }
}

// A pack in memory is read where it lies: a stored entry's bytes are handed
// over in place, and a compressed one is decoded from its stored bytes with
// no more read through the source than its size word and header.
TEST_F(PackRoundTripTest, APackInMemoryIsReadInPlace) {
  const Bytes stored = PictureLikeBytes(3000, 22);
  const Bytes packed = PictureLikeBytes(70000, 23);
  for (const KindAndMethod& way : kWays) {
    if (way.method == PackStored) continue;
    SCOPED_TRACE(way.label);
    const PackMethod storedMethod = way.kind == PackPva ? PackZlib : PackStored;
    const Bytes pack =
        BuildPack(way.kind, {{"stored.pgd", stored, storedMethod}, {"packed.pgd", packed, way.method}});
    CountedReads counted = {&pack, 0};
    PackSource memory = MemoryPackSource(pack.data(), pack.size());
    PackTable table;
    ASSERT_EQ(ReadWholeTable(memory, &table), kPackOk);
    const PackEntry first = table.entries[0];
    const PackEntry second = table.entries[1];
    FreeWholeTable(&table);

    if (way.kind != PackPva) {
      const uint8_t* inPlace = StoredPackBytes(memory, first);
      EXPECT_EQ(inPlace, pack.data() + first.offset);
      EXPECT_TRUE(Bytes(inPlace, inPlace + first.storedSize) == stored);
      const PackSource copying = {&counted, pack.size(), ReadCounted, nullptr};
      EXPECT_EQ(StoredPackBytes(copying, first), nullptr);
      PackEntry pastTheEnd = first;
      pastTheEnd.storedSize = pack.size();
      EXPECT_EQ(StoredPackBytes(memory, pastTheEnd), nullptr);
    }
    EXPECT_EQ(StoredPackBytes(memory, second), nullptr);

    // The memory source's bytes, with its reads counted.
    memory.context = &counted;
    memory.read = ReadCounted;
    Bytes out(packed.size());
    ASSERT_EQ(DecodePackEntry(memory, second, PackBlock{out.data(), out.size()}, PackBlock{nullptr, 0},
                              nullptr, nullptr),
              kPackOk);
    EXPECT_TRUE(out == packed);
    EXPECT_LE(counted.bytesRead, 8u);
  }
}

}  // namespace
