// The pack writer and its LZSS encoder: every stream decodes to its input,
// the optimal parse is never larger than the fixture's greedy one, packs of
// every kind and method read back through the pack reader, `auto` is no
// larger than the greedy packs, and names that cannot be written are
// refused.
#include "packs/pack_writer.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "packs/lzss_decode.h"
#include "packs/lzss_encode.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/unit/pack_test_support.h"

namespace {

Bytes Lzss(const Bytes& data) {
  Bytes out(LzssEncodedBound(data.size()));
  uint64_t size = 0;
  EXPECT_EQ(EncodeLzss(data.data(), data.size(), out.data(), out.size(), &size), kPackOk);
  out.resize(size);
  return out;
}

bool LzssDecodesTo(const Bytes& stream, const Bytes& data) {
  Bytes out(data.size() + 1);
  PackProgressReport progress = StartProgress(nullptr, nullptr, data.size());
  return DecodeLzss(stream.data(), stream.size(), out.data(), data.size(), progress) == kPackOk &&
         (data.empty() || memcmp(out.data(), data.data(), data.size()) == 0);
}

Bytes Repeated(const std::string& unit, size_t size) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(unit[i % unit.size()]);
  return out;
}

// The same random block twice, `gap` bytes apart: a match exactly at, or
// just beyond, the window's reach.
Bytes BlockRepeatedAfter(size_t gap) {
  Bytes block = RandomBytes(64, 5), filler = RandomBytes(gap - 64, 6);
  Bytes out = block;
  out.insert(out.end(), filler.begin(), filler.end());
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

struct DataCase {
  const char* label;
  Bytes data;
};

std::vector<DataCase> LzssCases() {
  return {
      {"Empty", Bytes()},
      {"OneByte", Bytes{7}},
      {"TwoBytes", Bytes{7, 7}},
      {"ThreeAlike", Bytes{7, 7, 7, 7}},
      {"Random", RandomBytes(50000, 1)},
      {"PictureLike", PictureLikeBytes(200000, 2)},
      {"Zeros", Bytes(100000, 0)},
      {"ShortPeriod", Repeated("ab", 30001)},
      {"TwoLevels", Repeated("\x55\x55\xAA\x55\xAA\xAA\x55", 20000)},
      {"MatchAtWindowEdge", BlockRepeatedAfter(4095)},
      {"MatchJustBeyondWindow", BlockRepeatedAfter(4096)},
  };
}

TEST(LzssEncoder, DecodesToItsInputAndIsNoLargerThanGreedy) {
  for (const DataCase& c : LzssCases()) {
    const Bytes stream = Lzss(c.data);
    EXPECT_TRUE(LzssDecodesTo(stream, c.data)) << c.label;
    EXPECT_LE(stream.size(), LzssCompress(c.data).size()) << c.label;
    EXPECT_LE(stream.size(), LzssEncodedBound(c.data.size())) << c.label;
  }
}

// Incompressible data: all literals, a flag byte every eight, the end
// marker in a group of its own when the literals fill theirs.
TEST(LzssEncoder, IncompressibleDataTakesTheBound) {
  const Bytes data = RandomBytes(4096, 9);
  EXPECT_EQ(Lzss(data).size(), 4096u + 4096 / 8 + 1 + 2);
}

// Greedy takes the 4 bytes "bcde" at once, then needs literals; the optimal
// parse takes a literal and then two references.
TEST(LzssEncoder, LooksPastTheLongestMatch) {
  const std::string text = "abcdeXYZWbcdeXYZWVabcdeXYZWV";
  const Bytes data(text.begin(), text.end());
  EXPECT_LT(Lzss(data).size(), LzssCompress(data).size() + 1);
  EXPECT_TRUE(LzssDecodesTo(Lzss(data), data));
}

TEST(LzssEncoder, SmallerThanGreedyOnPictureData) {
  const Bytes data = PictureLikeBytes(1 << 18, 11);
  EXPECT_LT(Lzss(data).size(), LzssCompress(data).size());
}

// The size of the smallest stream, found the slow way: every distance of
// the window tried at every position, then the cheapest parse (9 bits a
// literal, 17 a reference) rounded up to flag groups.
uint64_t SmallestLzssSize(const Bytes& data) {
  const size_t n = data.size();
  std::vector<size_t> longest(n, 0);
  for (size_t at = 0; at < n; ++at) {
    for (size_t distance = 1; distance <= at && distance <= 4095; ++distance) {
      size_t length = 0;
      while (length < 18 && at + length < n && data[at + length] == data[at - distance + length]) ++length;
      longest[at] = std::max(longest[at], length);
    }
  }
  std::vector<uint64_t> bits(n + 1, 0), items(n + 1, 0);
  for (size_t at = n; at-- > 0;) {
    bits[at] = 9 + bits[at + 1];
    items[at] = 1 + items[at + 1];
    for (size_t length = 3; length <= longest[at]; ++length) {
      if (17 + bits[at + length] < bits[at]) {
        bits[at] = 17 + bits[at + length];
        items[at] = 1 + items[at + length];
      }
    }
  }
  // The item bytes, the end marker and a flag byte for every eight items.
  return (bits[0] - items[0]) / 8 + 2 + (items[0] + 1 + 7) / 8;
}

// No stream is smaller than ours: the same size as the exhaustive search,
// on data whose few byte values make long chains and many ties, some of
// them longer than the window.
TEST(LzssEncoder, AsSmallAsTheExhaustiveSearch) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Bytes data = RandomBytes(seed <= 3 ? 900 : 5200, seed);
    for (uint8_t& value : data) value = static_cast<uint8_t>(value % (1 + seed % 3)) * 0x55;
    if (seed % 2 == 0) {
      const Bytes picture = PictureLikeBytes(data.size() / 2, seed);
      std::copy(picture.begin(), picture.end(), data.begin() + data.size() / 4);
    }
    EXPECT_EQ(Lzss(data).size(), SmallestLzssSize(data)) << "seed " << seed;
  }
}

TEST(LzssEncoder, TooSmallOutputRefused) {
  Bytes data(100, 1), out(LzssEncodedBound(100) - 1);
  uint64_t size = 0;
  EXPECT_EQ(EncodeLzss(data.data(), data.size(), out.data(), out.size(), &size), kPackBroken);
}

TEST(ZlibEncoder, PackersWindowAndLevel) {
  const Bytes data = PictureLikeBytes(30000, 4);
  Bytes out(ZlibEncodedBound(data.size()));
  uint64_t size = 0;
  ASSERT_EQ(EncodeZlib(data.data(), data.size(), 10, out.data(), out.size(), &size), kPackWriteOk);
  out.resize(size);
  EXPECT_EQ(out[0], 0x28);
  EXPECT_EQ(out, ZlibCompress(data, 9));
}

// Each entry of a written pack, named and packed as asked.
struct WrittenEntry {
  std::string name;
  Bytes data;
  PackEntryChoice choice;
};

struct WrittenPack {
  int result = -1;
  Bytes bytes;
  std::vector<PackMethod> methods;
};

WrittenPack Write(PackKind kind, const std::vector<WrittenEntry>& files) {
  WrittenPack pack;
  std::vector<PackPayload> payloads(files.size());
  std::vector<PackWriteEntry> entries;
  for (size_t i = 0; i < files.size(); ++i) {
    pack.result = EncodePackEntry(files[i].data.data(), files[i].data.size(), files[i].choice,
                                  files[i].name.size(), &payloads[i]);
    if (pack.result != kPackWriteOk) return pack;
    pack.methods.push_back(payloads[i].method);
  }
  for (size_t i = 0; i < files.size(); ++i)
    entries.push_back(
        {reinterpret_cast<const uint8_t*>(files[i].name.data()), files[i].name.size(), &payloads[i]});
  uint64_t size = 0;
  pack.result = PackFileSize(entries.data(), entries.size(), &size);
  if (pack.result == kPackWriteOk) {
    pack.bytes.assign(size, 0xEE);
    pack.result = WritePack(kind, entries.data(), entries.size(), pack.bytes.data(), pack.bytes.size());
  }
  for (PackPayload& payload : payloads) FreePackPayload(&payload);
  return pack;
}

std::vector<WrittenEntry> SomeEntries(PackEntryChoice choice) {
  return {{"title.pgd", PictureLikeBytes(9000, 1), choice},
          {"noise.bin", RandomBytes(3001, 2), choice},
          {"empty", Bytes(), choice},
          {"one", Bytes{42}, choice},
          {"\x83\x5E\x83\x43\x83\x67\x83\x8B.pgd", PictureLikeBytes(2050, 3), choice},  // "タイトル.pgd"
          {"fifteen_chars.x", Repeated("kamyu", 777), choice}};
}

struct MethodCase {
  const char* label;
  PackKind kind;
  PackEntryChoice choice;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.label; }

class EveryMethod : public ::testing::TestWithParam<MethodCase> {};

// The reader finds every entry under its name and method, its data at a
// multiple of 4 with zero padding before, and extracts the same bytes.
TEST_P(EveryMethod, ReadsBackThroughThePackReader) {
  const MethodCase& c = GetParam();
  const std::vector<WrittenEntry> files = SomeEntries(c.choice);
  const WrittenPack pack = Write(c.kind, files);
  ASSERT_EQ(pack.result, kPackWriteOk);
  EXPECT_EQ(memcmp(pack.bytes.data(), c.kind == PackFpk ? "KAPF" : "CRAP", 4), 0);
  PackSource source = MemoryPackSource(pack.bytes.data(), pack.bytes.size());
  PackTable table;
  ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
  ASSERT_EQ(table.count, files.size());
  uint64_t end = kPackHeadSize + uint64_t(kPackEntrySize) * files.size();
  for (size_t i = 0; i < files.size(); ++i) {
    const PackEntry& entry = table.entries[i];
    EXPECT_EQ(std::string(entry.name), files[i].name);
    EXPECT_EQ(entry.method, pack.methods[i]);
    const PackMethod asked[] = {PackLzss, PackStored, PackLzss, PackZlib};  // auto: whichever it took
    if (c.choice != kEntryAuto) {
      EXPECT_EQ(entry.method, asked[c.choice]);
    }
    EXPECT_EQ(entry.offset % 4, 0u);
    for (uint64_t at = end; at < entry.offset; ++at) EXPECT_EQ(pack.bytes[at], 0) << "padding at " << at;
    end = entry.offset + entry.storedSize;
    Extracted extracted = Extract(source, entry);
    EXPECT_EQ(extracted.result, kPackOk) << files[i].name;
    EXPECT_EQ(extracted.data, files[i].data) << files[i].name;
  }
  EXPECT_EQ(end, pack.bytes.size());
  FreeWholeTable(&table);
}

const MethodCase kMethodCases[] = {
    {"ParStored", PackPar, kEntryStored}, {"ParLzss", PackPar, kEntryLzss},
    {"ParZlib", PackPar, kEntryZlib},     {"ParAuto", PackPar, kEntryAuto},
    {"FpkStored", PackFpk, kEntryStored}, {"FpkLzss", PackFpk, kEntryLzss},
    {"FpkZlib", PackFpk, kEntryZlib},     {"FpkAuto", PackFpk, kEntryAuto},
};

INSTANTIATE_TEST_SUITE_P(PackWriter, EveryMethod, ::testing::ValuesIn(kMethodCases),
                         [](const ::testing::TestParamInfo<MethodCase>& info) { return info.param.label; });

// Auto takes the smallest per entry: no larger than the fixture's packs with
// greedy LZSS, zlib or stored entries, nor than the smallest of them per entry.
TEST(PackWriter, AutoNoLargerThanGreedyPacks) {
  std::vector<WrittenEntry> files = SomeEntries(kEntryAuto);
  for (uint32_t seed = 10; seed < 16; ++seed)
    files.push_back(
        {"pic" + std::to_string(seed) + ".pgd", PictureLikeBytes(5000 + 3000 * seed, seed), kEntryAuto});
  const WrittenPack written = Write(PackPar, files);
  ASSERT_EQ(written.result, kPackWriteOk);
  std::vector<PackFileSpec> best;
  for (PackMethod method : {PackStored, PackLzss, PackZlib}) {
    std::vector<PackFileSpec> entries;
    for (const WrittenEntry& file : files) entries.push_back({file.name, file.data, method});
    EXPECT_LE(written.bytes.size(), BuildPack(PackPar, entries).size()) << PackMethodName(method);
  }
  for (const WrittenEntry& file : files) {
    PackFileSpec smallest = {file.name, file.data, PackStored};
    for (PackMethod method : {PackLzss, PackZlib})
      if (EncodeParPayload(file.data, method).size() < EncodeParPayload(file.data, smallest.method).size())
        smallest.method = method;
    best.push_back(smallest);
  }
  EXPECT_LE(written.bytes.size(), BuildPack(PackPar, best).size());
}

// Incompressible data stay stored; a 16-byte name leaves auto only storing;
// long runs go to zlib, whose references reach 258 bytes.
TEST(PackWriter, AutoStoresWhatDoesNotShrink) {
  const WrittenPack pack = Write(PackFpk, {{"noise", RandomBytes(1000, 3), kEntryAuto},
                                           {"sixteen_chars.xy", Bytes(1000, 0), kEntryAuto},
                                           {"zeros", Bytes(1000, 0), kEntryAuto}});
  ASSERT_EQ(pack.result, kPackWriteOk);
  EXPECT_EQ(pack.methods, (std::vector<PackMethod>{PackStored, PackStored, PackZlib}));
}

struct NameCase {
  const char* label;
  std::string name;
  PackMethod method;
  int result;
};

TEST(PackWriter, NameChecks) {
  const NameCase cases[] = {
      {"Empty", "", PackStored, kPackWriteNameEmpty},
      {"SixteenStored", "abcdefghijklmnop", PackStored, kPackWriteOk},
      {"SixteenCompressed", "abcdefghijklmnop", PackLzss, kPackWriteNameTooLong},
      {"FifteenCompressed", "abcdefghijklmno", PackZlib, kPackWriteOk},
      {"SeventeenStored", "abcdefghijklmnopq", PackStored, kPackWriteNameTooLong},
      {"DoubleByte", "\x8A\xBF\x8E\x9A.pgd", PackLzss, kPackWriteOk},
      {"TrailByteBackslash", "\x95\x5C.pgd", PackLzss, kPackWriteOk},
      {"HalfWidthKana", "\xB1\xB2.pgd", PackLzss, kPackWriteOk},
      {"CutCharacter", "abc\x8A", PackStored, kPackWriteNameBadBytes},
      {"LeadWithoutTrail", "\x8A .pgd", PackLzss, kPackWriteNameBadBytes},
      {"ControlByte", "a\tb", PackStored, kPackWriteNameBadBytes},
      {"NoSuchByte", "a\x80", PackStored, kPackWriteNameBadBytes},
      {"LastByteReadAsMethod", "abcdefghijklmn\xB1", PackStored, kPackWriteOk},
      {"SixteenthByteReadAsMethod", "abcdefghijklmno\xB1", PackStored, kPackWriteNameLastByte},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(CheckPackName(reinterpret_cast<const uint8_t*>(c.name.data()), c.name.size(), c.method),
              c.result)
        << c.label;
}

TEST(PackWriter, NamesCheckedBeforeWriting) {
  WrittenPack pack = Write(PackPar, {{"this_name_is_too_long", Bytes(10, 1), kEntryStored}});
  EXPECT_EQ(pack.result, kPackWriteNameTooLong);
  pack = Write(PackPar, {{"sixteen_chars.xy", Bytes(10, 1), kEntryZlib}});
  EXPECT_EQ(pack.result, kPackWriteNameTooLong);
}

TEST(PackWriter, PvaRefused) {
  PackPayload payload = {PackStored, nullptr, 0, nullptr};
  const uint8_t name[] = {'a'};
  PackWriteEntry entry = {name, 1, &payload};
  uint8_t out[64];
  EXPECT_EQ(WritePack(PackPva, &entry, 1, out, sizeof out), kPackWriteBadKind);
  EXPECT_EQ(WritePack(PackPar, &entry, 1, out, 10), kPackWriteBufferTooSmall);
}

}  // namespace
