// Damaged and hostile packs: every one is refused with the right result, and
// none makes the reader read past its bytes or allocate more than its data
// can really make.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "packs/pack_reader.h"
#include "platform/platform_testing.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/unit/pack_test_support.h"
#include "tests/unit/test_support.h"

namespace {

using PackDamageTest = PluginTest;

// Built on the first call and kept for the whole run, so the bytes that go into a pack and the
// bytes compared after extraction are the same 20000. A declared size of 19999 is wrong for this
// reason alone.
const Bytes& Picture() {
  static const Bytes picture = PictureLikeBytes(20000, 21);
  return picture;
}

// A pack of three entries of one kind and method; the damage is done to the
// middle one.
PackImage ThreeEntries(PackKind kind, PackMethod method) {
  // The damage helpers and the tests rely on this order: index 1 in records, payloads and
  // table.entries is the middle entry. The small neighbours hold 100 equal bytes each, and they
  // show whether damage to one entry spoils another.
  return MakePackImage(kind, {{"first.pgd", Bytes(100, 1), method},
                              {"middle.pgd", Picture(), method},
                              {"last.pgd", Bytes(100, 3), method}});
}

// A PAR entry's payload from its declared size and raw stream bytes.
Bytes SizedStream(uint32_t originalSize, const Bytes& stream) {
  // The size word takes the first four bytes and the stream follows unchanged. Nothing compares
  // the two, so a case can declare any size over any stream: size 3 over a three-byte stream gives
  // seven bytes.
  Bytes out(4);
  PutPackWord(out, 0, originalSize);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

// Swaps the middle entry's stored bytes and then places the entries again, because the new payload
// may have another length. The table therefore agrees with the data and reads as kPackOk, and the
// damage shows first when the entry is extracted.
Bytes WithPayload(PackKind kind, PackMethod method, const Bytes& payload) {
  PackImage image = ThreeEntries(kind, method);
  image.payloads[1] = payload;
  PlacePackEntries(image);
  return WritePack(image);
}

// In the streams given here a flag byte goes before up to eight items, high bit first, 1 for a
// literal. A reference is two bytes: length less 3 in the top four bits, distance in the other
// twelve, and two zero bytes end the stream. So 80 'a' 20 01 00 00 makes one 'a' and then five
// more from distance 1, six bytes in all. Seventeen bytes hold one flag byte and eight references
// of at most 18 bytes, 144 in all, which is why a size of 145 must be refused.
Bytes Lzss(uint32_t originalSize, const Bytes& stream) {
  return WithPayload(PackPar, PackLzss, SizedStream(originalSize, stream));
}

// The declared size and the zlib stream are chosen apart, so one can be wrong while the other is
// right. Deflate cannot expand beyond about 1032 to 1, and the case one byte above that ratio
// tests this limit.
Bytes Zlib(uint32_t originalSize, const Bytes& stream) {
  return WithPayload(PackPar, PackZlib, SizedStream(originalSize, stream));
}

// The callback changes the header fields before the payload is encoded from the unchanged picture,
// so a case differs from a good entry just in the fields it sets.
Bytes PvaSpoiled(const std::function<void(PvaFields&)>& spoil) {
  PvaFields fields;
  spoil(fields);
  return WithPayload(PackPva, PackZlib, EncodePvaPayload(Picture(), fields));
}

// Unlike WithPayload, this does not place the entries again after the change. Placing them would
// overwrite the spoiled offsets and sizes that the case is about.
Bytes Spoiled(PackKind kind, PackMethod method, const std::function<void(PackImage&)>& spoil) {
  PackImage image = ThreeEntries(kind, method);
  spoil(image);
  return WritePack(image);
}

// Takes its own copy, so the caller's pack or stream stays whole for the next case. The size must
// not exceed the present one, since resize would then add zeros instead of cutting.
Bytes Cut(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// When tableResult is not kPackOk no entry is extracted, and entryResult is just a filler 0.
struct DamageCase {
  const char* label;
  Bytes pack;
  int tableResult;  // of reading the whole table
  int entryResult;  // of extracting the middle entry (when the table reads)
};

std::vector<DamageCase> DamageCases() {
  // Cut to 6 bytes this keeps the magic but not the whole head. Cut to 8 + 24 * 2 + 10 = 66 bytes
  // it keeps the head, two records and ten bytes of the third.
  const Bytes par = WritePack(ThreeEntries(PackPar, PackLzss));
  const Bytes zlibStream = ZlibCompress(Picture());
  const Bytes pictureLzss = LzssCompress(Picture());
  // The byte is changed in the middle of the stream, so the zlib header in front still reads as a
  // good one.
  Bytes badZlib = zlibStream;
  badZlib[badZlib.size() / 2] ^= 0x55;
  // The deflate data stay intact and give the right 20000 bytes. Only a reader that goes on to
  // compare the check at the end can refuse this stream.
  Bytes badAdler = zlibStream;
  badAdler[zlibStream.size() - 1] ^= 1;  // the Adler-32 check
  // The true size, 20000. The cases with one more and one less show that the output must fill the
  // declared size exactly.
  const uint32_t size = static_cast<uint32_t>(Picture().size());
  // Changed after encoding, so the CRC fields still hold the values of the good block and no
  // longer match the bytes.
  Bytes pvaSpoiledBlock = EncodePvaPayload(Picture());
  pvaSpoiledBlock[40] ^= 0x10;
  return {
      // The head and the table.
      {"three bytes", Bytes{'C', 'R', 'A'}, kPackNotAPack, 0},
      {"no magic", Bytes(64, 0), kPackNotAPack, 0},
      {"six bytes, no magic", Bytes{'C', 'R', 'A', 'Q', 0, 0}, kPackNotAPack, 0},
      {"magic in lower case", Bytes{'c', 'r', 'a', 'p', 0, 0, 0, 0}, kPackNotAPack, 0},
      {"head cut short", Cut(par, 6), kPackBroken, 0},
      {"table cut short", Cut(par, 8 + 24 * 2 + 10), kPackBroken, 0},
      {"count too large for the pack", Spoiled(PackPar, PackLzss, [](PackImage& p) { p.count = 4; }),
       kPackBroken, 0},
      {"count of 2^32 - 1", Spoiled(PackFpk, PackStored, [](PackImage& p) { p.count = 0xFFFFFFFF; }),
       kPackBroken, 0},
      {"offset past the end",
       Spoiled(PackPar, PackLzss, [](PackImage& p) { p.records[1].offset = 0xFFFFFFF0; }), kPackBroken, 0},
      {"size past the end", Spoiled(PackPar, PackZlib, [](PackImage& p) { p.records[2].size += 1; }),
       kPackBroken, 0},
      {"offset and size that wrap in 32 bits",
       Spoiled(PackFpk, PackStored,
               [](PackImage& p) {
                 // The sum is 0x100 + 0xFFFFFF00 = 0x100000000, which is 0 in 32 bits and would
                 // pass for an end inside the pack. The reader has to add in 64 bits to see that
                 // it lies past the end.
                 p.records[1].offset = 0x100;
                 p.records[1].size = 0xFFFFFF00;
               }),
       kPackBroken, 0},
      {"data inside the table", Spoiled(PackPar, PackZlib, [](PackImage& p) { p.records[1].offset = 8; }),
       kPackBroken, 0},
      {"zero count", Spoiled(PackPva, PackZlib, [](PackImage& p) { p.count = 0; }), kPackOk, kPackOk},

      // The method byte and the original size word.
      {"unknown method 0x81",
       Spoiled(PackPar, PackStored, [](PackImage& p) { p.records[1].name[15] = 0x81; }), kPackOk,
       kPackUnknownMethod},
      {"unknown method 0xFF",
       Spoiled(PackFpk, PackStored, [](PackImage& p) { p.records[1].name[15] = 0xFF; }), kPackOk,
       kPackUnknownMethod},
      {"compressed entry without its size word", WithPayload(PackPar, PackLzss, Bytes{1, 2}), kPackOk,
       kPackBroken},
      {"LZSS size beyond what 17 bytes can make", Lzss(145, Bytes(17, 0)), kPackOk, kPackBroken},
      {"LZSS size of 4 GiB - 1", Lzss(0xFFFFFFFF, pictureLzss), kPackOk, kPackBroken},
      {"zlib size beyond 1032 times the stream", Zlib(1032 * uint32_t(zlibStream.size()) + 1, zlibStream),
       kPackOk, kPackBroken},
      {"zlib size of 4 GiB - 1", Zlib(0xFFFFFFFF, zlibStream), kPackOk, kPackBroken},
      {"PVA size of 4 GiB - 1", PvaSpoiled([](PvaFields& f) { f.originalSize = 0xFFFFFFFF; }), kPackOk,
       kPackBroken},

      // LZSS streams.
      {"LZSS reference before the start", Lzss(3, {0x00, 0x00, 0x01}), kPackOk, kPackBroken},
      {"LZSS reference one byte too far back", Lzss(5, {0x40, 'a', 'b', 0x00, 0x03, 0, 0}), kPackOk,
       kPackBroken},
      {"LZSS reference of distance 0", Lzss(4, {0x80, 'a', 0x10, 0x00, 0, 0}), kPackOk, kPackBroken},
      {"LZSS without an end marker", Lzss(2, {0xC0, 'a', 'b'}), kPackOk, kPackBroken},
      {"LZSS end marker cut in half", Lzss(2, {0xC0, 'a', 'b', 0}), kPackOk, kPackBroken},
      {"LZSS output short of the size", Lzss(3, {0xC0, 'a', 'b', 0, 0}), kPackOk, kPackBroken},
      {"LZSS literal past the size", Lzss(1, {0xC0, 'a', 'b', 0, 0}), kPackOk, kPackBroken},
      {"LZSS reference past the size", Lzss(3, {0x80, 'a', 0x00, 0x01, 0, 0}), kPackOk, kPackBroken},
      {"LZSS stream ends after a flag byte", Lzss(1, {0x80}), kPackOk, kPackBroken},
      {"LZSS overlapping copy, bytes after the end marker",
       Lzss(6, {0x80, 'a', 0x20, 0x01, 0x00, 0x00, 0xAB, 0xCD}), kPackOk, kPackOk},
      {"LZSS truncated", Lzss(size, Cut(pictureLzss, pictureLzss.size() / 2)), kPackOk, kPackBroken},

      // zlib streams.
      {"bad zlib stream", Zlib(size, badZlib), kPackOk, kPackBroken},
      {"wrong zlib check value", Zlib(size, badAdler), kPackOk, kPackBroken},
      {"zlib truncated", Zlib(size, Cut(zlibStream, zlibStream.size() - 5)), kPackOk, kPackBroken},
      {"zlib output short of the size", Zlib(size + 1, zlibStream), kPackOk, kPackBroken},
      {"zlib output long of the size", Zlib(size - 1, zlibStream), kPackOk, kPackBroken},
      {"raw deflate, no zlib header", Zlib(size, Bytes(zlibStream.begin() + 2, zlibStream.end())), kPackOk,
       kPackBroken},

      // PVA blocks.
      {"PVA wrong signature", PvaSpoiled([](PvaFields& f) { f.signature = 0x0259; }), kPackOk, kPackBroken},
      {"PVA wrong header length", PvaSpoiled([](PvaFields& f) { f.headerLength = 0x20; }), kPackOk,
       kPackBroken},
      {"PVA wrong block length", PvaSpoiled([](PvaFields& f) { f.blockLength = 12; }), kPackOk, kPackBroken},
      {"PVA wrong block CRC", PvaSpoiled([](PvaFields& f) { f.blockCrc = 0x12345678; }), kPackOk,
       kPackBroken},
      {"PVA block spoiled under a right CRC field", WithPayload(PackPva, PackZlib, pvaSpoiledBlock), kPackOk,
       kPackBroken},
      {"PVA wrong original CRC", PvaSpoiled([](PvaFields& f) { f.originalCrc = 0x12345678; }), kPackOk,
       kPackBroken},
      {"PVA wrong original size", PvaSpoiled([](PvaFields& f) { f.originalSize = 19999; }), kPackOk,
       kPackBroken},
      {"PVA entry shorter than its header", WithPayload(PackPva, PackZlib, Bytes(30, 0)), kPackOk,
       kPackBroken},
      {"PVA words a reader skips", PvaSpoiled([](PvaFields& f) {
         // Neither value may change the answer: table and entry are both expected to read as
         // kPackOk.
         f.skipped[0] = 0xDEADBEEF;
         f.skipped[2] = 7;
       }),
       kPackOk, kPackOk},
  };
}

// Reads each pack's table first and extracts entries only if that succeeds, so a case states at
// which of the two stages its damage must be noticed.
TEST_F(PackDamageTest, EachDamageGivesItsResult) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.label);
    PackSource source = MemoryPackSource(c.pack.data(), c.pack.size());
    PackTable table;
    ASSERT_EQ(ReadWholeTable(source, &table), c.tableResult);
    if (c.tableResult != kPackOk) continue;
    // The other entries stay readable.
    for (uint32_t i = 0; i < table.count; ++i) {
      // A pack with count 0 gives a good table and never reaches this line, so its entryResult is
      // not compared.
      Extracted got = Extract(source, table.entries[i]);
      EXPECT_EQ(got.result, i == 1 ? c.entryResult : kPackOk) << "entry " << i;
      // Holds for refused entries too: whatever the result, no more data may come back than the
      // bound worked out from the entry.
      EXPECT_LE(got.data.size(), LargestOriginalSize(table.entries[i]));
    }
    FreeWholeTable(&table);
  }
}

// A declared size beyond what the entry's stored bytes can make is refused
// before anything is allocated: with every allocation failing the answer is
// still broken data, not a lack of memory.
TEST_F(PackDamageTest, HugeDeclaredSizesAreRefusedBeforeAnyAllocation) {
  PvaFields hugePva;
  hugePva.originalSize = 0x7FFFFFFF;
  const Bytes packs[] = {
      Lzss(0xFFFFFFFF, LzssCompress(Picture())),
      Lzss(145, Bytes(17, 0)),
      Zlib(0x7FFFFFFF, ZlibCompress(Picture())),
      WithPayload(PackPva, PackZlib, EncodePvaPayload(Picture(), hugePva)),
  };
  for (const Bytes& pack : packs) {
    PackSource source = MemoryPackSource(pack.data(), pack.size());
    PackTable table;
    ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
    // Set after the table is read, because the table needs memory of its own, and lifted with -1
    // before the next pack's table is read.
    PlatformFailAllocationsAfter(0);
    EXPECT_EQ(Extract(source, table.entries[1]).result, kPackBroken);
    // This entry declares a sane size, so it gets as far as asking for memory.
    EXPECT_EQ(Extract(source, table.entries[0]).result, kPackOutOfMemory);  // the failure is real
    PlatformFailAllocationsAfter(-1);
    FreeWholeTable(&table);
  }
}

// A sparse file: its head, and zeros up to `size`, which cost nothing.
struct SparsePack {
  uint8_t head[kPackHeadSize];
  uint64_t size;
};

// Decides byte by byte, so a read that starts two bytes before the end of the head gives those two
// and then zeros. It reports every read as complete and does not look at the pack's size.
uint64_t ReadSparse(void* context, uint64_t offset, void* destination, uint64_t count) {
  const SparsePack* pack = static_cast<const SparsePack*>(context);
  uint8_t* out = static_cast<uint8_t*>(destination);
  for (uint64_t i = 0; i < count; ++i) out[i] = offset + i < kPackHeadSize ? pack->head[offset + i] : 0;
  return count;
}

// The room for a table's records is taken only once every record has been
// read, in pieces, and found sane: with every allocation failing, a count
// of 2^24 over a sparse file's zeros (400 MB that would ask 56 bytes a
// record) and a long table whose last record is broken are broken data,
// not a lack of memory.
TEST_F(PackDamageTest, TableRoomOnlyForRecordsThatAreThere) {
  // The count bytes 0, 0, 0, 1 are 2^24 in little-endian order, and the size leaves room for
  // exactly that many records. The count alone is thus no reason to refuse; the records are, being
  // all zeros with an offset of 0, inside the table.
  SparsePack sparse = {{'C', 'R', 'A', 'P', 0, 0, 0, 1}, kPackHeadSize + (uint64_t(kPackEntrySize) << 24)};
  const PackSource source = {&sparse, sparse.size, ReadSparse, nullptr};
  std::vector<PackFileSpec> files;
  for (int i = 0; i < 1000; ++i)
    files.push_back({"e" + std::to_string(i), Bytes(1, static_cast<uint8_t>(i))});
  PackImage image = MakePackImage(PackFpk, files);
  // 65535 bytes is more than the whole pack of a thousand one-byte entries. The 999 records before
  // it are sane, so the reader must get to the last one to find the fault.
  image.records[999].size = 0xFFFF;
  const Bytes longTable = WritePack(image);
  PlatformFailAllocationsAfter(0);
  PackTable table;
  EXPECT_EQ(ReadWholeTable(source, &table), kPackBroken);
  EXPECT_EQ(ReadWholeTable(MemoryPackSource(longTable.data(), longTable.size()), &table), kPackBroken);
  PlatformFailAllocationsAfter(-1);
  // The same image with its one spoiled field put right must read in full, which shows that the
  // refusal came from that record.
  image.records[999].size = 1;
  const Bytes good = WritePack(image);
  ASSERT_EQ(ReadWholeTable(MemoryPackSource(good.data(), good.size()), &table), kPackOk);
  EXPECT_EQ(table.count, 1000u);
  FreeWholeTable(&table);
}

TEST_F(PackDamageTest, UnknownMethodIsListedUnderItsName) {
  // The method is stored in the last byte of the record's name field, behind the ten characters of
  // "middle.pgd", so changing it leaves the name readable. The table still reads, and only
  // extraction refuses such an entry.
  Bytes pack = Spoiled(PackPar, PackStored, [](PackImage& p) { p.records[1].name[15] = 0x90; });
  PackSource source = MemoryPackSource(pack.data(), pack.size());
  PackTable table;
  ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
  EXPECT_STREQ(table.entries[1].name, "middle.pgd");
  EXPECT_EQ(table.entries[1].method, PackUnknownMethod);
  EXPECT_STREQ(PackMethodName(table.entries[1].method), "?");
  FreeWholeTable(&table);
}

// An entry made up by a caller is checked against the source all the same.
TEST_F(PackDamageTest, MadeUpEntriesAreCheckedAgainstTheSource) {
  Bytes pack = WritePack(ThreeEntries(PackPar, PackLzss));
  PackSource source = MemoryPackSource(pack.data(), pack.size());
  PackTable table;
  ASSERT_EQ(ReadWholeTable(source, &table), kPackOk);
  PackEntry entry = table.entries[1];
  // An entry's data begin behind the table, so a stored size equal to the whole pack runs past its
  // end.
  entry.storedSize = pack.size();
  EXPECT_EQ(Extract(source, entry).result, kPackBroken);
  entry = table.entries[1];
  entry.originalSize = 5;  // the size word in the pack is what counts
  EXPECT_TRUE(Extract(source, entry).data == Picture());
  // The stored bytes are an LZSS stream, which the zlib decoder must refuse and not return as
  // data.
  entry.method = PackZlib;
  EXPECT_EQ(Extract(source, entry).result, kPackBroken);
  FreeWholeTable(&table);
}

// Reports half of what was asked and writes nothing to the destination, so a reader that ignored
// the returned count would go on with bytes it never received.
uint64_t FailingRead(void*, uint64_t, void*, uint64_t count) { return count / 2; }

TEST_F(PackDamageTest, ShortReadsGiveCannotRead) {
  Bytes pack = WritePack(ThreeEntries(PackPva, PackZlib));
  PackSource good = MemoryPackSource(pack.data(), pack.size());
  // Has the real pack's size, so range checks against the source pass and the short read itself
  // decides the result.
  PackSource failing = {nullptr, pack.size(), FailingRead, nullptr};
  PackTable table;
  EXPECT_EQ(ReadWholeTable(failing, &table), kPackCannotRead);
  // The entries come from the good source, because the failing one cannot deliver a table to
  // extract from.
  ASSERT_EQ(ReadWholeTable(good, &table), kPackOk);
  EXPECT_EQ(Extract(failing, table.entries[1]).result, kPackCannotRead);
  FreeWholeTable(&table);
}

TEST_F(PackDamageTest, RecognitionFromTheHead) {
  const Bytes pack = WritePack(ThreeEntries(PackPar, PackZlib));
  // The last entry now ends one byte past the pack. This shows only against a known total size, so
  // the same bytes are accepted when the size is unknown.
  const Bytes pastEnd = Spoiled(PackPar, PackLzss, [](PackImage& p) { p.records[2].size += 1; });
  const Bytes intoTable = Spoiled(PackPva, PackZlib, [](PackImage& p) { p.records[0].offset = 4; });
  // 0x20000000 records of 24 bytes take 12 GiB, a product that is 0 in 32 bits. The count must be
  // refused even when the total size is unknown.
  const Bytes huge = Spoiled(PackFpk, PackStored, [](PackImage& p) { p.count = 0x20000000; });
  struct Look {
    const char* label;
    const Bytes& bytes;
    uint64_t headSize;
    // 0 stands for an unknown size.
    uint64_t totalSize;
    bool pack;
  };
  const Bytes noMagic(64, 0);
  const Look looks[] = {
      {"a pack", pack, pack.size(), pack.size(), true},
      {"a pack, size unknown", pack, pack.size(), 0, true},
      {"its head alone", pack, 8, 0, true},
      {"seven bytes", pack, 7, 0, false},
      {"no magic", noMagic, noMagic.size(), noMagic.size(), false},
      {"data past the end", pastEnd, pastEnd.size(), pastEnd.size(), false},
      {"data past the end, size unknown", pastEnd, pastEnd.size(), 0, true},
      {"data inside the table", intoTable, intoTable.size(), intoTable.size(), false},
      {"table larger than the pack", huge, huge.size(), huge.size(), false},
      {"table larger than 4 GiB, size unknown", huge, huge.size(), 0, false},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.label);
    EXPECT_EQ(LooksLikePack(look.bytes.data(), look.headSize, look.totalSize), look.pack);
  }
}

// Each stored name is paired with the one file name it must become: separators and other
// unsuitable characters turn into '_', as do dots and spaces at the end, and an empty name becomes
// "_".
TEST(SafeEntryNameTest, HostileNamesStayInsideTheFolder) {
  struct Name {
    const char* stored;
    const char* safe;
  };
  // Device names are matched without regard to case and up to the first dot, ignoring a space
  // before it, so "Nul .txt" gets a '_' in front while "CONSOLE" and "COM0" stay. In "../../etc"
  // the dots may stay, because without the slashes they no longer lead anywhere. The byte 5C after
  // a lead byte is half of a character and not a backslash; replacing it would break the name.
  const Name names[] = {
      {"title.pgd", "title.pgd"},
      {"", "_"},
      {".", "_"},
      {"..", "__"},
      {"../../etc", ".._.._etc"},
      {"..\\..\\win.ini", ".._.._win.ini"},
      {"c:boot.ini", "c_boot.ini"},
      {"a/b", "a_b"},
      {"a*b?c\"<>|", "a_b_c____"},
      {"tab\there\x7F", "tab_here_"},
      {"name. . ", "name____"},
      {"CON", "_CON"},
      {"con.pgd", "_con.pgd"},
      {"Nul .txt", "_Nul .txt"},
      {"COM1", "_COM1"},
      {"lpt9.dat", "_lpt9.dat"},
      {"COM0", "COM0"},
      {"CONSOLE", "CONSOLE"},
      {"aux_", "aux_"},
      // Double-byte characters stay whole, a trail byte '\\' included.
      {"\x83\x5C\x83\x74\x83\x67.pgd", "\x83\x5C\x83\x74\x83\x67.pgd"},
      {"\x95\x5C.pgd", "\x95\x5C.pgd"},
      // A lead byte without a trail byte is replaced; a single-byte katakana kept.
      {"ab\x83", "ab_"},
      {"\x83/x", "__x"},
      {"\xB1\xB2.pgd", "\xB1\xB2.pgd"},
  };
  for (const Name& name : names) {
    SCOPED_TRACE(name.stored);
    // The result can be longer than the stored name, as "CON" becomes "_CON", so the buffer takes
    // its size from the constant and not from the input.
    char safe[kSafeNameBytes];
    SafeEntryName(name.stored, safe);
    EXPECT_STREQ(safe, name.safe);
  }
}

}  // namespace
