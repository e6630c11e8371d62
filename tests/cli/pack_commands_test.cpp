// Packs through the converter: `info` lists their entries, `convert` turns
// the pictures in them into PNG files, `extract` writes the entries out as
// they were packed; damaged packs give one line each and never a crash.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/cli/cli_test_folder.h"
#include "tests/fixtures/pack_builder.h"

namespace {

// Builds FPK, PAR and PVA packs from sample pictures and plain data, runs `info`, `convert` and
// `extract` on them in the test's folder, and compares exit status, messages and written files.
// Whole packs come from BuildPack in one step. Packs to be damaged or measured go through
// MakePackImage, whose records and payloads the test can change before WritePack turns them into
// bytes. A payload that is replaced needs PlacePackEntries before WritePack. EveryPackKind and
// DamagedPack run over tables, and the other tests cover one situation each.
const Bytes kText = {'s', 'c', 'o', 'r', 'e', 's', ' ', '1', '2', '3', '\n'};

// Every kind of picture, and a file that is none, packed with `method`.
std::vector<PackFileSpec> EveryPictureAnd(PackMethod method) {
  std::vector<PackFileSpec> files;
  for (const Sample& sample : EverySample()) files.push_back({sample.fileName, sample.bytes, method});
  files.push_back({"scores.txt", kText, method});
  return files;
}

// Kind, method and file name are separate columns, so a pack's name need not tell its kind: the
// PVA case is called pko.dat.
struct PackCase {
  const char* label;
  PackKind kind;
  PackMethod method;
  std::string fileName;
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.label; }

// FPK is here twice, stored and with zlib entries, and PAR once for each compression. The labels
// become test names, so they must be unique and made of letters and digits.
const PackCase kPackCases[] = {
    {"FpkStored", PackFpk, PackStored, "game.fpk"},
    {"ParLzss", PackPar, PackLzss, "game.par"},
    {"ParZlib", PackPar, PackZlib, "game.par"},
    {"FpkWithCompressedEntries", PackFpk, PackZlib, "old.fpk"},
    {"PvaNamedDat", PackPva, PackStored, "pko.dat"},
};

class EveryPackKind : public CliFolderTest, public ::testing::WithParamInterface<PackCase> {};

// The pictures inside a pack come out as loose files of the same bytes
// would, following the same options; other entries are left alone.
TEST_P(EveryPackKind, ConvertWritesEveryPictureInside) {
  const PackCase& c = GetParam();
  Put(c.fileName, BuildPack(c.kind, EveryPictureAnd(c.method)));

  // scores.txt is in the pack too, but being no picture it gives neither a file nor a message, and
  // the status stays 0.
  CliRun run = Run({"convert", "-q", c.fileName, "--icons", "--sprites", "-o", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FilesIn(Path("out")),
            (std::vector<std::string>{"grey.png", "icon.png", "masked.png", "mono.png", "sprite.png"}));
  for (const Sample& sample : EverySample()) {
    // The name up to its first dot gets the new ending: grey.pgd is looked for as grey.png.
    const std::string name = sample.fileName.substr(0, sample.fileName.find('.')) + ".png";
    EXPECT_EQ(ReadPng(Path("out/" + name)).indices, ExpectedIndices(sample, true)) << name;
  }

  // Icons and sprites count only when asked for, as loose files do.
  run = Run({"convert", "-q", c.fileName, "-o", "plain"});
  ASSERT_EQ(run.status, 0) << run.err;
  // A second output folder is used, so icon.png and sprite.png from the first run cannot hide a
  // mistake here.
  EXPECT_EQ(FilesIn(Path("plain")), (std::vector<std::string>{"grey.png", "masked.png", "mono.png"}));
}

// Every entry comes out byte for byte, pictures or not, empty ones too.
TEST_P(EveryPackKind, ExtractWritesEveryEntryAsPacked) {
  const PackCase& c = GetParam();
  std::vector<PackFileSpec> files = EveryPictureAnd(c.method);
  files.push_back({"random.bin", RandomBytes(5000, 1), c.method});
  // 70000 is more than 65535, so a size or position kept in 16 bits would wrap, to 4464 for the
  // full length, and the comparison below would fail.
  files.push_back({"big.bin", PictureLikeBytes(70000, 2), c.method});
  files.push_back({"empty.bin", {}, c.method});
  Put(c.fileName, BuildPack(c.kind, files));

  CliRun run = Run({"extract", "-q", c.fileName, "-o", "x"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  std::vector<std::string> names;
  for (const PackFileSpec& file : files) {
    names.push_back(file.name);
    EXPECT_EQ(ReadFileBytes(Path("x/" + file.name)), file.data) << file.name;
  }
  // The names were gathered in packing order and are sorted to match the listing. Comparing whole
  // lists also catches a file that should not be there.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(FilesIn(Path("x")), names);
}

INSTANTIATE_TEST_SUITE_P(Packs, EveryPackKind, ::testing::ValuesIn(kPackCases),
                         [](const ::testing::TestParamInfo<PackCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(CliFolderTest, InfoListsEveryEntryWithItsMethodSizesAndPicture) {
  const Sample grey = GreyPgdSample();
  const Sample icon = IconSample();
  // An image is used instead of BuildPack because the test changes a record and reads the packed
  // sizes from the payloads.
  PackImage image = MakePackImage(PackPar, {{"grey.pgd", grey.bytes, PackZlib},
                                            {"icon.pid", icon.bytes, PackLzss},
                                            {"scores.txt", kText, PackStored},
                                            {"sound.bin", kText, PackStored}});
  // "sound.bin" takes nine characters, so byte 15 lies beyond the name: the entry is still listed
  // as sound.bin and just its method becomes unknown.
  image.records[3].name[15] = 0x90;  // a method of no known packer
  const Bytes pack = WritePack(image);
  Put("game.par", pack);
  Put("pko.dat", BuildPack(PackPva, {{"title.pgd", MonoPgdSample().bytes}}));

  CliRun run = Run({"info", "game.par", "pko.dat", "--icons"});
  EXPECT_EQ(run.status, 1) << "the entry of an unknown method cannot be read";
  // Packed sizes are taken from the built payloads rather than written as numbers, so a change in
  // how the fixtures compress does not break the expected text.
  const std::string greyPacked = std::to_string(image.payloads[0].size());
  const std::string iconPacked = std::to_string(image.payloads[1].size());
  const std::string titlePacked =
      std::to_string(BuildPack(PackPva, {{"title.pgd", MonoPgdSample().bytes}}).size() - 32);
  // The icon's 256 bytes are 32 x 32 pixels at 2 bits: 2048 bits, divided by 8. sound.bin has no
  // unpacked size in its line, as its method is unknown, and the listing goes on to pko.dat after
  // it. One entry is "1 entry", not "1 entries".
  EXPECT_EQ(run.out,
            "game.par: PAR pack, 4 entries\n"
            "game.par/grey.pgd: zlib, " +
                greyPacked + " bytes packed, " + std::to_string(grey.bytes.size()) +
                " bytes, PGD 16x5, 2-bit, unmasked\n"
                "game.par/icon.pid: lzss, " +
                iconPacked +
                " bytes packed, 256 bytes, icon 32x32, 2-bit, unmasked\n"
                "game.par/scores.txt: store, 11 bytes packed, 11 bytes\n"
                "game.par/sound.bin: unknown method, 11 bytes packed\n"
                "pko.dat: PVA pack, 1 entry\n"
                "pko.dat/title.pgd: pva, " +
                titlePacked + " bytes packed, " + std::to_string(MonoPgdSample().bytes.size()) +
                " bytes, PGD 32x3, 1-bit, unmasked\n");
  EXPECT_EQ(run.err, "dravello: game.par/sound.bin: packed with a method this program does not know\n");
}

// Packs are decoded in memory: no temporary folder is needed, and nothing
// lands outside the output folder.
TEST_F(CliFolderTest, PacksNeedNoTemporaryFiles) {
  Put("game.par", BuildPack(PackPar, EveryPictureAnd(PackLzss)));
  const char* before = getenv("TMPDIR");
  // The value is copied before setenv, because a later change to the environment may overwrite
  // what getenv's pointer refers to.
  const std::string kept = before != nullptr ? before : "";
  // This folder is not created, so an attempt to make a temporary file in it would fail and show
  // up in the status.
  setenv("TMPDIR", Path("no-such-folder").c_str(), 1);
  const CliRun info = Run({"info", "game.par", "--icons", "--sprites"});
  const CliRun convert = Run({"convert", "-q", "game.par", "--icons", "--sprites", "-o", "out"});
  // The environment belongs to the whole test process, so it is put back for the tests that
  // follow; a variable that was not set is removed, not left empty.
  if (before != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(convert.status, 0) << convert.err;
  // The listing of the whole test folder would show a stray file left beside the pack.
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"game.par", "out"}));
  EXPECT_EQ(FilesIn(Path("out")).size(), EverySample().size());
}

// A folder stands for the packs in it too, told by their content whatever
// their names; files that only look like packs by name are no packs. Each
// pack's pictures and entries get a folder named for the pack.
TEST_F(CliFolderTest, AFolderIncludesThePacksInIt) {
  ASSERT_EQ(mkdir(Path("game").c_str(), 0777), 0);
  const Sample grey = GreyPgdSample();
  const Sample mono = MonoPgdSample();
  Put("game/loose.pgd", grey.bytes);
  Put("game/pko.dat", BuildPack(PackPva, {{"title.pgd", mono.bytes}}));
  Put("game/sounds.par", BuildPack(PackPar, {{"beep.wav", kText, PackZlib}}));
  // Named like a pack but holding plain text: neither command may make a folder or a message for
  // it.
  Put("game/fake.par", kText);
  Put("game/notes.txt", kText);

  CliRun run = Run({"convert", "-q", "game", "-o", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // sounds.par holds no picture, so it gets no folder here. Found through a folder that is no
  // error, while the same pack named on the command line fails, as WhatIsNoPackIsSaidSo checks.
  EXPECT_EQ(FilesIn(Path("out")), (std::vector<std::string>{"loose.png", "pko.dat"}));
  EXPECT_EQ(ReadPng(Path("out/pko.dat/title.png")).indices, ExpectedIndices(mono, true));

  run = Run({"extract", "-q", "game", "-o", "x"});
  ASSERT_EQ(run.status, 0) << run.err;
  // loose.pgd is a picture but no pack, so extract passes it over.
  EXPECT_EQ(FilesIn(Path("x")), (std::vector<std::string>{"pko.dat", "sounds.par"}));
  EXPECT_EQ(FilesIn(Path("x/pko.dat")), (std::vector<std::string>{"title.pgd"}));
  EXPECT_EQ(FilesIn(Path("x/sounds.par")), (std::vector<std::string>{"beep.wav"}));

  // Without -o the pictures go beside the pack, as a loose file's do.
  run = Run({"convert", "-q", "game/pko.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The picture lies directly in game/, with no folder named for the pack between.
  EXPECT_TRUE(ReadPng(Path("game/title.png")).readable);
}

// Names that could reach outside the folder are made safe, and entries that
// would get the same file (duplicate names, names alike once made safe) each
// get their own.
TEST_F(CliFolderTest, EntryNamesStayInsideTheFolderAndNeverOverwriteEachOther) {
  const Sample grey = GreyPgdSample();
  const Sample mono = MonoPgdSample();
  // Slashes, a backslash, a colon and a control byte each become "_": "c:\boot.ini" gives
  // "c__boot.ini". In the last name the byte 0x5C is also the code of a backslash, but following
  // 0x83 it is kept. "sub/x.pgd" turns into "sub_x.pgd" and so meets the entry after it.
  const std::vector<PackFileSpec> files = {{"../up.pgd", grey.bytes},
                                           {"sub/x.pgd", mono.bytes},
                                           {"sub_x.pgd", grey.bytes},
                                           {"dup.pgd", grey.bytes},
                                           {"dup.pgd", mono.bytes},
                                           {"CON", kText},
                                           {"..", kText},
                                           {"", kText},
                                           {std::string("a\x01z", 3), kText},
                                           {"/etc/passwd", kText},
                                           {"c:\\boot.ini", kText},
                                           {"\x83\x5c.txt", kText}};
  Put("game.par", BuildPack(PackPar, files));
  // Extracting one level down, into in/x, makes an escape visible: "../up.pgd" used as it stands
  // would land in in/, which is listed below.
  ASSERT_EQ(mkdir(Path("in").c_str(), 0777), 0);

  CliRun run = Run({"extract", "-q", "game.par", "-o", "in/x"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> written = {"\x83\x5c.txt", ".._up.pgd",   "_",         "_CON",
                                            "__",           "_etc_passwd", "a_z",       "c__boot.ini",
                                            "dup.pgd",      "dup~2.pgd",   "sub_x.pgd", "sub_x~2.pgd"};
  std::vector<std::string> sorted = written;
  // Strings compare by unsigned byte, so the name that starts with 0x83 goes last, wherever it
  // stands in the list above.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(FilesIn(Path("in/x")), sorted);
  EXPECT_EQ(FilesIn(Path("in")), (std::vector<std::string>{"x"})) << "nothing beside the folder";
  // Entries that share a name hold different pictures, so the bytes tell which entry got which
  // file: the earlier one keeps the plain name and the later one gets "~2".
  EXPECT_EQ(ReadFileBytes(Path("in/x/dup.pgd")), grey.bytes);
  EXPECT_EQ(ReadFileBytes(Path("in/x/dup~2.pgd")), mono.bytes);
  EXPECT_EQ(ReadFileBytes(Path("in/x/sub_x.pgd")), mono.bytes) << "the first entry keeps the name";
  EXPECT_EQ(ReadFileBytes(Path("in/x/sub_x~2.pgd")), grey.bytes);

  run = Run({"convert", "-q", "game.par", "-o", "in/pictures"});
  ASSERT_EQ(run.status, 0) << run.err;
  // A picture's ending is normally replaced, as in .._up.png. Both dup.pgd entries would become
  // dup.png, so they keep .pgd in the name, and as they are still alike the second gets "~2". The
  // seven entries that are no pictures give nothing.
  EXPECT_EQ(FilesIn(Path("in/pictures")),
            (std::vector<std::string>{".._up.png", "dup.pgd.png", "dup.pgd~2.png", "sub_x.pgd.png",
                                      "sub_x.pgd~2.png"}));
  EXPECT_EQ(ReadPng(Path("in/pictures/dup.pgd~2.png")).indices, ExpectedIndices(mono, true));
  EXPECT_EQ(FilesIn(Path("in")), (std::vector<std::string>{"pictures", "x"}));
}

TEST_F(CliFolderTest, ExtractKeepsExistingFilesUnlessForced) {
  const Sample grey = GreyPgdSample();
  Put("game.fpk", BuildPack(PackFpk, {{"grey.pgd", grey.bytes}, {"scores.txt", kText}}));
  ASSERT_EQ(mkdir(Path("x").c_str(), 0777), 0);
  const Bytes keep = {'k', 'e', 'e', 'p'};
  Put("x/grey.pgd", keep);

  CliRun run = Run({"extract", "game.fpk", "-o", "x"});
  EXPECT_EQ(run.status, 0);
  // A skipped file is no failure: the status stays 0 and the other entry is written. The summary
  // goes to stderr, and this run leaves out -q to see it.
  EXPECT_EQ(run.err, "1 entry written to x/ (1 skipped: already there; use --force)\n");
  EXPECT_EQ(ReadFileBytes(Path("x/grey.pgd")), keep);
  EXPECT_EQ(ReadFileBytes(Path("x/scores.txt")), kText);

  run = Run({"extract", "-q", "game.fpk", "-o", "x", "--force"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(Path("x/grey.pgd")), grey.bytes);

  Put("taken", keep);
  run = Run({"extract", "-q", "game.fpk", "-o", "taken"});
  // A wrong -o is an error in the command line and gives 2, where a bad input file gives 1.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "dravello: -o must name a folder for extract, and 'taken' is a file\n");
}

// Index 1 in records and payloads is bad.pgd, index 0 the intact good.pgd. spoil is a plain
// function pointer, so the lambdas in the table cannot capture anything.
struct DamageCase {
  const char* label;
  void (*spoil)(PackImage& image);  // damages entry 1, "bad.pgd", or the table
  std::string failure;              // the one line on stderr, after "dravello: "
  bool goodEntryRead;               // whether the table still gives good.pgd
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

// good.pgd is stored whatever badMethod says, so a fault in decompressing bad.pgd cannot touch it.
PackImage GoodAndBad(PackMethod badMethod) {
  return MakePackImage(PackPar, {{"good.pgd", GreyPgdSample().bytes, PackStored},
                                 {"bad.pgd", MonoPgdSample().bytes, badMethod}});
}

// Without an entry name, this message refuses the pack as a whole, and not even good.pgd comes
// out. The next one names bad.pgd and leaves good.pgd readable.
const char kBrokenPack[] = "game.par: broken pack: its entry table does not fit the file";
const char kBrokenEntry[] = "game.par/bad.pgd: broken data in the pack";

// The first three cases change the count or a record, so the table no longer fits the file. The
// others leave the table fitting and spoil a payload or its method. HugeDeclaredSize sets the word
// at the start of the payload to 0xFFFFFFF0, a claim of 4294967280 bytes.
const DamageCase kDamageCases[] = {
    {"TableLongerThanTheFile", [](PackImage& image) { image.count = 1000; }, kBrokenPack, false},
    {"OffsetPastTheEnd", [](PackImage& image) { image.records[1].offset = 1u << 20; }, kBrokenPack, false},
    {"SizePastTheEnd", [](PackImage& image) { image.records[1].size += 4096; }, kBrokenPack, false},
    {"ReferenceBeforeTheStart",
     [](PackImage& image) {
       // A flag byte whose first item is a reference, 5 bytes back from
       // the first output byte.
       image.payloads[1] = {40, 0, 0, 0, 0x00, 0x00, 0x05, 0x00, 0x00};
       // The new payload is nine bytes long, so the table is brought in line with it; otherwise
       // the case could fail on the table and not on the reference.
       PlacePackEntries(image);
     },
     kBrokenEntry, true},
    {"BadZlibStream", [](PackImage& image) { image.payloads[1][4] ^= 0xFF; }, kBrokenEntry, true},
    {"HugeDeclaredSize", [](PackImage& image) { PutPackWord(image.payloads[1], 0, 0xFFFFFFF0u); },
     kBrokenEntry, true},
    {"UnknownMethod", [](PackImage& image) { image.records[1].name[15] = 0xA0; },
     "game.par/bad.pgd: packed with a method this program does not know", true},
};

class DamagedPack : public CliFolderTest, public ::testing::WithParamInterface<DamageCase> {};

// Each command reports the damage in one line and exits with 1; what the
// table still gives is done.
TEST_P(DamagedPack, GivesOneLineAndStatusOne) {
  const DamageCase& c = GetParam();
  // The choice hangs on the label: if "BadZlibStream" is renamed here or in the table alone, that
  // case packs with LZSS and no longer tests zlib.
  PackImage image = GoodAndBad(std::string(c.label) == "BadZlibStream" ? PackZlib : PackLzss);
  c.spoil(image);
  Put("game.par", WritePack(image));

  for (const char* command : {"info", "convert", "extract"}) {
    // convert and extract share the folder out. Their files do not collide, as one writes .png and
    // the other .pgd, so both can be checked after the loop.
    CliRun run = Run({command, "game.par", "-o", "out", "-q"});
    if (std::string(command) == "info") run = Run({command, "game.par"});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.err, "dravello: " + c.failure + "\n") << command;
  }
  // The comparison works both ways: good.pgd must come out when the table can be read, and must
  // not when the whole pack is refused.
  EXPECT_EQ(FileExists(Path("out/good.png")), c.goodEntryRead);
  EXPECT_EQ(FileExists(Path("out/good.pgd")), c.goodEntryRead);
  EXPECT_FALSE(FileExists(Path("out/bad.png")));
  EXPECT_FALSE(FileExists(Path("out/bad.pgd")));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedPack, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           return std::string(info.param.label);
                         });

// PVA blocks carry CRC-32s and sizes of their own: each checked.
TEST_F(CliFolderTest, DamagedPvaBlocksAreBrokenData) {
  const Bytes data = MonoPgdSample().bytes;
  // Each PvaFields changes a single field, so each bad entry can fail for one reason alone.
  PvaFields wrongOriginalCrc;
  wrongOriginalCrc.originalCrc = 12345;
  PvaFields wrongBlockCrc;
  wrongBlockCrc.blockCrc = 12345;
  PvaFields wrongSize;
  // One byte more than the data really has, the smallest possible mismatch.
  wrongSize.originalSize = static_cast<int64_t>(data.size()) + 1;
  PackImage image =
      MakePackImage(PackPva, {{"a.pgd", data}, {"b.pgd", data}, {"c.pgd", data}, {"d.pgd", data}});
  image.payloads[0] = EncodePvaPayload(data, wrongOriginalCrc);
  image.payloads[1] = EncodePvaPayload(data, wrongBlockCrc);
  image.payloads[2] = EncodePvaPayload(data, wrongSize);
  // Three payloads were replaced after the image was made, so the entries are placed again before
  // it is written.
  PlacePackEntries(image);
  Put("pko.dat", WritePack(image));

  CliRun run = Run({"extract", "-q", "pko.dat", "-o", "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "dravello: pko.dat/a.pgd: broken data in the pack\n"
            "dravello: pko.dat/b.pgd: broken data in the pack\n"
            "dravello: pko.dat/c.pgd: broken data in the pack\n");
  // Three broken entries in a row do not stop the run: d.pgd, the last one, is still written
  // whole.
  EXPECT_EQ(FilesIn(Path("x")), (std::vector<std::string>{"d.pgd"}));
  EXPECT_EQ(ReadFileBytes(Path("x/d.pgd")), data);
}

// A sparse file of 4 KB on disk whose head counts 2^24 entries over 400 MB
// of zeros: broken, found by the first record before room for 2^24 records
// (940 MB) is taken, under an address-space limit that leaves room for the
// file and not for those records.
TEST_F(CliFolderTest, HugeEntryCountOverASparseFileIsBroken) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory alone is more than the limit";
#endif
  // The file is long enough for the whole table, so comparing the count with the file's length
  // finds nothing wrong; the zeros in the records have to give the pack away.
  const uint64_t size = kPackHeadSize + (uint64_t(kPackEntrySize) << 24);
  // The last four bytes, low byte first, are the count: 0x01000000 is 16777216, or 2^24.
  Put("sparse.par", Bytes{'C', 'R', 'A', 'P', 0, 0, 0, 1});
  // truncate lengthens the file here, and the added part reads as zeros without taking disk
  // blocks.
  ASSERT_EQ(truncate(Path("sparse.par").c_str(), static_cast<off_t>(size)), 0);
  // The limit is in units of 1024 bytes, so 786432 is 768 MB: more than the file, less than the
  // records. It is set in the child shell and not in the test process, and exec keeps it for the
  // program. "$0" is the program's path and "$@" its arguments.
  const std::string limited = "ulimit -v 786432 && exec \"$0\" \"$@\"";
  const std::vector<std::vector<std::string>> commands = {
      {"info", "sparse.par"}, {"convert", "sparse.par", "-o", "out"}, {"extract", "sparse.par", "-o", "out"}};
  for (const std::vector<std::string>& command : commands) {
    CliRun run = RunCommand(Args({"sh", "-c", limited, DRAVELLO_CLI}, command), folder);
    EXPECT_EQ(run.status, 1) << command[0];
    EXPECT_EQ(run.err, "dravello: sparse.par: broken pack: its entry table does not fit the file\n")
        << command[0];
  }
  // A pack that is refused must not even leave an empty output folder.
  EXPECT_FALSE(FileExists(Path("out")));
}

TEST_F(CliFolderTest, WhatIsNoPackIsSaidSo) {
  const Sample grey = GreyPgdSample();
  Put(grey);
  Put("sounds.par", BuildPack(PackPar, {{"beep.wav", kText, PackZlib}}));
  ASSERT_EQ(mkdir(Path("empty").c_str(), 0777), 0);
  CliRun run = Run({"extract", "-q", "grey.pgd", "missing.par", "empty", "-o", "x"});
  EXPECT_EQ(run.status, 1);
  // The messages come sorted by name, not in the order of the arguments: "empty" was given last
  // and is reported first. One bad argument does not stop the others from being looked at.
  EXPECT_EQ(run.err,
            "dravello: empty: holds no packs\n"
            "dravello: grey.pgd: not a pack (FPK, PAR or PVA)\n"
            "dravello: missing.par: cannot be read: No such file or directory\n");

  run = Run({"convert", "-q", "sounds.par", "-o", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dravello: sounds.par: holds no P/ECE pictures\n");

  // sounds.par is a good pack, so the missing -o is the one thing wrong: status 2 and a pointer to
  // --help.
  run = Run({"extract", "-q", "sounds.par"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "dravello: extract needs -o FOLDER, the folder the entries are written to\n"
            "Try 'dravello --help'.\n");
}

}  // namespace
