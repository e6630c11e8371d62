// dravello pack: files and folders into FPK and PAR packs by every method,
// read back by extract and info; extract then pack gives the same entries
// and, with auto, a pack no larger than the greedy fixture's; names that do
// not fit are refused and leave no pack.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "tests/cli/cli_test_folder.h"
#include "tests/fixtures/pack_builder.h"

namespace {

// The two names differ only where a character is not ASCII: PutAll writes the input under `name`,
// while the table and the extracted file are looked up by `entryName`.
struct PackedFile {
  std::string name;       // UTF-8, as on disk
  std::string entryName;  // code page 932, as in the pack
  Bytes data;
};

// "タイトル.pgd": the same name in UTF-8 and in code page 932.
const char kKatakanaUtf8[] = "\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB.pgd";
// Four characters of two bytes each and ".pgd" make 12 bytes, so this name fits an entry of any
// method.
const char kKatakana932[] = "\x83\x5E\x83\x43\x83\x67\x83\x8B.pgd";
const char kSixKanji[] = "\xE7\x94\xBB\xE5\x83\x8F\xE3\x81\xAE\xE4\xB8\x80\xE8\xA6\xA7\xE8\xA1\xA8.pgd";
// Six characters of two bytes each and ".pgd" make exactly 16 bytes. The name fills its field with
// no zero after it, and its last byte 'd' (0x64) has the high bit clear, so the entry still reads
// as stored.
const char kSixKanji932[] = "\x89\xE6\x91\x9C\x82\xCC\x88\xEA\x97\x97\x95\x5C.pgd";

// Data that compresses, data that hardly does, an empty file, a Japanese name and a very short
// text. Every entry name is at most 15 bytes, so each method can take the whole list. The "5
// entries" texts in ExtractGivesTheFilesBack count this list.
std::vector<PackedFile> SomeFiles() {
  return {{"title.pgd", "title.pgd", PictureLikeBytes(20000, 1)},
          {"noise.bin", "noise.bin", RandomBytes(3001, 2)},
          {"empty", "empty", Bytes()},
          {kKatakanaUtf8, kKatakana932, PictureLikeBytes(3000, 3)},
          {"scores.txt", "scores.txt", Bytes{'1', '2', '3', '\n'}}};
}

// The names and the method bytes of the pack's table, read here by hand.
struct TableRecord {
  std::string name;
  // The byte as it stands in the record, high bit included; 0 for a stored entry.
  uint8_t methodByte;
  uint32_t offset;
};

// Reads a little-endian word: 10 27 00 00 gives 0x2710, or 10000. Each byte is widened before its
// shift, since a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller makes
// sure that four bytes are there.
uint32_t Word(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Walks a table that starts at byte 8, with the entry count at byte 4 and 24 bytes a record: the
// name field first, the offset at byte 16 of the record. A count larger than the file can hold
// gives only the records that are there in full.
std::vector<TableRecord> TableOf(const Bytes& pack) {
  std::vector<TableRecord> records;
  if (pack.size() < 8) return records;
  // The second condition asks for the whole record before any of it is read: the first one needs 8
  // + 24 = 32 bytes.
  for (uint32_t i = 0; i < Word(pack, 4) && 8 + 24 * (i + 1) <= pack.size(); ++i) {
    const uint8_t* record = &pack[8 + 24 * i];
    // Byte 15 serves two ends. With the high bit set it is the method, as 0xC0 is; otherwise the
    // entry is stored and the byte belongs to the name, as the 'y' (0x79) of "sixteen_chars.xy"
    // does.
    const uint8_t method = record[15] & 0x80 ? record[15] : 0;
    // A name that fills its field has no zero at the end, so the length is capped: at 15 where the
    // last byte is the method, at 16 where it is not.
    const size_t length = strnlen(reinterpret_cast<const char*>(record), method != 0 ? 15 : 16);
    records.push_back(
        {std::string(reinterpret_cast<const char*>(record), length), method, Word(pack, 8 + 24 * i + 16)});
  }
  return records;
}

class PackTest : public CliFolderTest {
 protected:
  // mkdir makes one level only, so "dir" has to exist before "dir/sub".
  void MakeFolder(const std::string& name) const { mkdir(Path(name).c_str(), 0777); }
  // Writes the files and returns their names in the same order, relative to the test's folder,
  // ready to be given to the command. Only `name` and `data` are used; `entryName` may stay empty.
  std::vector<std::string> PutAll(const std::vector<PackedFile>& files, const std::string& folder = "") {
    if (!folder.empty()) MakeFolder(folder);
    std::vector<std::string> names;
    for (const PackedFile& file : files) {
      const std::string name = folder.empty() ? file.name : folder + "/" + file.name;
      Put(name, file.data);
      names.push_back(name);
    }
    return names;
  }
};

struct MethodCase {
  const char* label;
  const char* method;
  // The extension decides the kind of pack; the upper-case GAME.FPK shows that its case does not
  // matter.
  const char* output;
  const char* kind;    // as info names it
  uint8_t methodByte;  // of every compressible entry; 0xFF: any
};

// GoogleTest finds this by the argument's type and prints the label in failures instead of the raw
// bytes of the struct.
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.label; }

class EveryMethod : public PackTest, public ::testing::WithParamInterface<MethodCase> {};

// Packed in the order given, each entry by the method asked, and every
// entry extracts to the file's bytes under its name.
TEST_P(EveryMethod, ExtractGivesTheFilesBack) {
  const MethodCase& c = GetParam();
  const std::vector<PackedFile> files = SomeFiles();
  // PutAll runs while the arguments are built, so the files are on disk before the command starts.
  CliRun run = Run(Args({"pack"}, Args(PutAll(files), {"-o", c.output, "--method", c.method})));
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes pack = ReadFileBytes(Path(c.output));
  EXPECT_EQ(run.err, "5 entries packed into " + std::string(c.output) + " (" + std::to_string(pack.size()) +
                         " bytes)\n");
  // The kinds differ in their first four bytes; TableOf then reads both in the same way.
  EXPECT_EQ(std::string(pack.begin(), pack.begin() + 4), std::string(c.kind) == "FPK" ? "KAPF" : "CRAP");
  const std::vector<TableRecord> table = TableOf(pack);
  // An assertion that stops the test, since the loop below indexes the table by file number.
  ASSERT_EQ(table.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(table[i].name, files[i].entryName);
    EXPECT_EQ(table[i].offset % 4, 0u);
    // A method asked for by name must show on every entry, even the empty file and the noise that
    // gain nothing by it. With auto each entry may get its own method, so only the extracted bytes
    // are checked.
    if (c.methodByte != 0xFF) {
      EXPECT_EQ(table[i].methodByte, c.methodByte) << files[i].name;
    }
  }
  run = Run({"extract", c.output, "-o", "out", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const PackedFile& file : files)
    EXPECT_EQ(ReadFileBytes(Path("out/" + file.entryName)), file.data) << file.name;
  run = Run({"info", c.output});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(std::string(c.output) + ": " + c.kind + " pack, 5 entries"), std::string::npos)
      << run.out;
}

// Both kinds use the same method bytes. The labels become test names, so they keep to letters and
// digits and differ from each other.
const MethodCase kMethods[] = {
    {"ParStore", "store", "game.par", "PAR", 0x00}, {"ParLzss", "lzss", "game.par", "PAR", 0x80},
    {"ParZlib", "zlib", "game.par", "PAR", 0xC0},   {"ParAuto", "auto", "game.par", "PAR", 0xFF},
    {"FpkStore", "store", "game.fpk", "FPK", 0x00}, {"FpkLzss", "lzss", "GAME.FPK", "FPK", 0x80},
    {"FpkZlib", "zlib", "game.fpk", "FPK", 0xC0},   {"FpkAuto", "auto", "game.fpk", "FPK", 0xFF},
};

INSTANTIATE_TEST_SUITE_P(Pack, EveryMethod, ::testing::ValuesIn(kMethods),
                         [](const ::testing::TestParamInfo<MethodCase>& info) { return info.param.label; });

// A pack the fixture made with greedy LZSS (and one with zlib) comes apart
// and together again: the same entries, and auto no larger than either.
TEST_F(PackTest, ExtractThenPackGivesTheSameEntriesNoLarger) {
  std::vector<PackFileSpec> entries;
  // Sizes run from 4000 to 4000 + 2500 * 7 = 21500 bytes, each picture with its own seed.
  for (uint32_t i = 0; i < 8; ++i)
    entries.push_back({"pic" + std::to_string(i) + ".pgd", PictureLikeBytes(4000 + 2500 * i, i), PackLzss});
  entries.push_back({"noise.bin", RandomBytes(2000, 9), PackLzss});
  const Bytes greedy = BuildPack(PackPar, entries);
  // Only the method changes, so both packs hold the same names and data and can be compared by
  // size.
  for (PackFileSpec& entry : entries) entry.method = PackZlib;
  const Bytes zlib = BuildPack(PackPar, entries);
  Put("old.par", greedy);
  ASSERT_EQ(Run({"extract", "old.par", "-o", "parts"}).status, 0);
  // No --method is given, so this also covers the default.
  CliRun run = Run({"pack", "parts", "-o", "new.par"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Bytes repacked = ReadFileBytes(Path("new.par"));
  EXPECT_LE(repacked.size(), greedy.size());
  EXPECT_LE(repacked.size(), zlib.size());
  ASSERT_EQ(Run({"extract", "new.par", "-o", "again"}).status, 0);
  std::vector<std::string> names;
  for (const PackFileSpec& entry : entries) {
    names.push_back(entry.name);
    EXPECT_EQ(ReadFileBytes(Path("again/" + entry.name)), entry.data) << entry.name;
  }
  // A packed folder is sorted by name, while `entries` has noise.bin last; sorting puts it first,
  // as in the new pack.
  std::sort(names.begin(), names.end());
  std::vector<std::string> tableNames;
  for (const TableRecord& record : TableOf(repacked)) tableNames.push_back(record.name);
  EXPECT_EQ(tableNames, names);
}

// Files go in the order given; a folder's files sorted by name, without
// its subfolders and without the pack being written into it.
TEST_F(PackTest, OrderOfEntries) {
  Put("b.bin", Bytes{2});
  Put("a.bin", Bytes{1});
  Put("c.bin", Bytes{3});
  // The files were written as b, a, c and are asked for as c, a, b, so neither the order of
  // writing nor sorting could give the expected table.
  ASSERT_EQ(Run({"pack", "c.bin", "a.bin", "b.bin", "-o", "given.fpk"}).status, 0);
  std::vector<std::string> names;
  for (const TableRecord& record : TableOf(ReadFileBytes(Path("given.fpk")))) names.push_back(record.name);
  EXPECT_EQ(names, (std::vector<std::string>{"c.bin", "a.bin", "b.bin"}));

  // "B.bin" comes before "a.bin" because names compare by byte value: 'B' is 0x42 and 'a' is 0x61.
  PutAll({{"z.bin", "", Bytes{9}}, {"B.bin", "", Bytes{8}}, {"a.bin", "", Bytes{7}}}, "dir");
  MakeFolder("dir/sub");
  Put("dir/sub/deep.bin", Bytes{6});
  ASSERT_EQ(Run({"pack", "dir", "-o", "dir/self.par"}).status, 0);
  // The second run is the one that finds an older self.par in the folder it packs; the table read
  // below must not list it.
  ASSERT_EQ(Run({"pack", "dir", "-o", "dir/self.par", "--force"}).status, 0);
  names.clear();
  for (const TableRecord& record : TableOf(ReadFileBytes(Path("dir/self.par")))) names.push_back(record.name);
  EXPECT_EQ(names, (std::vector<std::string>{"B.bin", "a.bin", "z.bin"}));
}

// A 16-byte name fits a stored entry only: auto stores it. A trail byte
// '\\' stays inside its character.
TEST_F(PackTest, SixteenByteNameStoredByAuto) {
  // 4000 zero bytes compress well, so only the length of the name can make auto store them.
  Put(kSixKanji, Bytes(4000, 0));
  ASSERT_EQ(Run({"pack", kSixKanji, "-o", "kanji.par"}).status, 0);
  EXPECT_EQ(TableOf(ReadFileBytes(Path("kanji.par")))[0].name, kSixKanji932);
  ASSERT_EQ(Run({"extract", "kanji.par", "-o", "out"}).status, 0);
  EXPECT_EQ(FilesIn(Path("out")), std::vector<std::string>{kSixKanji932});
  Put("sixteen_chars.xy", Bytes(4000, 0));
  // The same bytes under a short name: this entry does get compressed, which shows that the name
  // and not the data decided for the other one.
  Put("zeros", Bytes(4000, 0));
  ASSERT_EQ(Run({"pack", "sixteen_chars.xy", "zeros", "-o", "p.par"}).status, 0);
  const std::vector<TableRecord> table = TableOf(ReadFileBytes(Path("p.par")));
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].name, "sixteen_chars.xy");
  EXPECT_EQ(table[0].methodByte, 0);
  EXPECT_NE(table[1].methodByte, 0);
}

// `file` is the name on disk and also opens the expected line; `message` is the rest of that line
// after "dravello: FILE: ".
struct NameRefusal {
  const char* label;
  std::string file;
  std::vector<std::string> options;
  std::string message;
};

void PrintTo(const NameRefusal& c, std::ostream* os) { *os << c.label; }

class PackRefusal : public PackTest, public ::testing::WithParamInterface<NameRefusal> {};

// The whole pack is refused for one entry that cannot be written, and no
// file is left.
TEST_P(PackRefusal, ClearMessageAndNoPack) {
  const NameRefusal& c = GetParam();
  // A good file goes first, so the refusal comes for a later entry and must still leave no pack
  // behind.
  Put("fine.bin", Bytes{1, 2, 3});
  Put(c.file, Bytes{4, 5, 6});
  CliRun run = Run(Args({"pack", "fine.bin", c.file, "-o", "out.par"}, c.options));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: " + c.file + ": " + c.message + "\n");
  EXPECT_FALSE(FileExists(Path("out.par")));
}

// The last case ends in a half-width katakana, one byte 0xB1 in code page 932. After the 15 bytes
// of "fifteen_chars.a" it lands on byte 15 with its high bit set, where TableOf too would take it
// for a method, so even a stored entry cannot have this name.
INSTANTIATE_TEST_SUITE_P(
    Pack, PackRefusal,
    ::testing::Values(
        NameRefusal{"SeventeenBytes",
                    "seventeen_chars.x",
                    {},
                    "the name 'seventeen_chars.x' takes 17 bytes in code page 932; an entry name holds at "
                    "most 16 (15 "
                    "for a compressed entry)"},
        NameRefusal{
            "SixteenBytesCompressed",
            "sixteen_chars.xy",
            {"--method", "lzss"},
            "the name 'sixteen_chars.xy' takes 16 bytes in code page 932; a compressed entry's name holds at "
            "most 15 (16 stored, with --method store or auto)"},
        // "画像の一覧表.pgd": six double-byte characters, the last with the trail byte '\\'.
        NameRefusal{
            "DoubleByteNameCompressed",
            kSixKanji,
            {"--method", "zlib"},
            std::string("the name '") + kSixKanji +
                "' takes 16 bytes in code page 932; a compressed entry's name holds at most 15 (16 stored, "
                "with --method store or auto)"},
        NameRefusal{"NotInCodePage932",
                    "\xF0\x9F\x98\x80.pgd",
                    {},
                    "the name '\xF0\x9F\x98\x80.pgd' cannot be written in code page 932, the handheld's"},
        NameRefusal{"NotUtf8",
                    "bad\xFF.pgd",
                    {},
                    "the name 'bad\xFF.pgd' cannot be written in code page 932, the handheld's"},
        NameRefusal{"LastByteReadAsMethod",
                    "fifteen_chars.a\xEF\xBD\xB1",
                    {"--method", "store"},
                    "the name 'fifteen_chars.a\xEF\xBD\xB1' takes 16 bytes and ends in a byte that readers "
                    "take for a "
                    "method; shorten it by one"}),
    [](const ::testing::TestParamInfo<NameRefusal>& info) { return info.param.label; });

// Status 1 stands for files that cannot be packed as asked, status 2 for a command line that is
// wrong in itself.
TEST_F(PackTest, OtherRefusals) {
  Put("a.bin", Bytes{1});
  MakeFolder("dir");
  Put("dir/a.bin", Bytes{2});
  // An entry is named by the last part of its path, so these two different files would both become
  // 'a.bin'.
  CliRun run = Run({"pack", "a.bin", "dir/a.bin", "-o", "p.par"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: dir/a.bin: an entry named 'a.bin' is already packed from a.bin\n");
  EXPECT_FALSE(FileExists(Path("p.par")));

  run = Run({"pack", "a.bin", "missing.bin", "-o", "p.par"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: missing.bin: cannot be read: No such file or directory\n");
  EXPECT_FALSE(FileExists(Path("p.par")));

  run = Run({"pack", "a.bin", "-o", "p.pva"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("must end in .par or .fpk"), std::string::npos) << run.err;
  run = Run({"pack", "a.bin"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("pack needs -o OUT.par or -o OUT.fpk"), std::string::npos) << run.err;
  run = Run({"pack", "a.bin", "-o", "p.par", "--method", "lzma"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("unknown method 'lzma' (use auto, store, lzss or zlib)"), std::string::npos)
      << run.err;

  // This comes last because the checks above need p.par to be absent. One byte is enough to tell
  // whether the refused run touched it.
  Put("p.par", Bytes{7});
  run = Run({"pack", "a.bin", "-o", "p.par"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: p.par: already there (use --force to replace it)\n");
  EXPECT_EQ(ReadFileBytes(Path("p.par")), Bytes{7});
}

}  // namespace
