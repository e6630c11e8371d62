// The archive plug-in's information, recognition and listing through the
// real DLL: GetPluginInfo, IsSupported, GetArchiveInfo and GetFileInfo in
// ANSI and wide form, from files and from memory.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "tests/wine/pack_fixture.h"

namespace {

// The file's modification time as a host reads it, in Unix seconds.
ULONG_PTR ModifiedSeconds(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A failed lookup gives 0, which the listing test's check against 1500000000 reports, so two
  // zero times can't pass as equal.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  const uint64_t ticks =
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  // FILETIME counts 100 ns ticks from 1601, so the division gives seconds and the subtraction
  // moves the start to 1970: 116444736000000000 ticks come out as 0.
  return static_cast<ULONG_PTR>(ticks / 10000000u - 11644473600u);
}

const char* MethodNameOf(PackKind kind, PackMethod method) {
  // The kind is asked first because a PVA record reports "pva" whatever method its entry was
  // given; in the other kinds the name follows the method.
  if (kind == PackPva) return "pva";
  return method == PackLzss ? "lzss" : method == PackZlib ? "zlib" : "store";
}

class PackListing : public PackPluginTest {};

TEST_F(PackListing, InformationStringsAndConfiguration) {
  const char* expected[] = {"00AM", "P/ECE pack (FPK/PAR/PVA) archive plug-in ver.3.10 (C) Larkmoor",
                            "*.FPK;*.PAR;*.PVA", "P/ECE pack (*.FPK *.PAR *.PVA)", ""};
  // infoNo is the index into expected; 4 lies past the last real text and must give an empty
  // string and length 0.
  for (int infoNo = 0; infoNo <= 4; ++infoNo) {
    char text[256];
    // The fill leaves no stray NUL in the buffer, so the terminator EXPECT_STREQ finds has to come
    // from the plug-in.
    memset(text, 'x', sizeof text);
    EXPECT_EQ(plugin.getPluginInfo(infoNo, text, sizeof text), static_cast<int>(strlen(expected[infoNo])));
    EXPECT_STREQ(text, expected[infoNo]) << infoNo;
    wchar_t wide[256];
    EXPECT_EQ(plugin.getPluginInfoW(infoNo, wide, 256), static_cast<int>(strlen(expected[infoNo])));
    EXPECT_EQ(WideFromAnsi(expected[infoNo]), wide) << infoNo;
  }
  // A short buffer gets the text cut where the room ends, NUL-terminated.
  char cut[6];
  memset(cut, 'x', sizeof cut);
  // Six bytes hold five characters and the NUL, and the result is the length after the cut, not
  // that of the whole text.
  EXPECT_EQ(plugin.getPluginInfo(2, cut, sizeof cut), 5);
  EXPECT_STREQ(cut, "*.FPK");
  wchar_t wideCut[3];
  // The wide form takes its room in characters, not bytes: 3 leaves two characters of "00AM" and
  // the NUL.
  EXPECT_EQ(plugin.getPluginInfoW(0, wideCut, 3), 2);
  EXPECT_STREQ(wideCut, L"00");
  EXPECT_EQ(plugin.getPluginInfo(0, nullptr, 10), 0);
  EXPECT_EQ(plugin.configurationDlg(nullptr, 0), -1);
  EXPECT_EQ(plugin.configurationDlg(nullptr, 1), -1);
}

TEST_F(PackListing, IsSupportedByContentNotByName) {
  const std::vector<PackFileSpec> files = {{"a.pgd", RandomBytes(100, 1), PackStored},
                                           {"b.pgd", PictureLikeBytes(3000, 2), PackLzss}};
  PackImage insane = MakePackImage(PackPar, files);
  // Only this offset differs from the PAR image accepted below, so the 0 expected for insane.par
  // comes from the offset check.
  insane.records[1].offset = 2;  // inside the table
  // Names and contents are crossed on purpose: a pack under .dat is accepted, while a picture, a
  // four-byte text and an empty file are refused in spite of their pack extensions.
  struct Case {
    const char* name;
    Bytes bytes;
    int expected;
  } cases[] = {
      {"game.fpk", BuildPack(PackFpk, files), 1},
      {"game.par", BuildPack(PackPar, files), 1},
      {"pko.dat", BuildPack(PackPva, files), 1},
      {"insane.par", WritePack(insane), 0},
      {"picture.par", BuildPgd2(8, 1, Bytes(8, 1)), 0},
      {"text.fpk", Bytes{'K', 'A', 'P', 'F'}, 0},
      {"empty.par", Bytes(), 0},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    ASSERT_FALSE(path.empty());
    // The head is 2 KB whatever the file's size; a shorter file is followed by zeros, and a longer
    // one is cut by the memcpy below.
    uint8_t head[2048] = {};
    memcpy(head, c.bytes.data(), c.bytes.size() < sizeof head ? c.bytes.size() : sizeof head);
    EXPECT_EQ(plugin.isSupported(path.c_str(), reinterpret_cast<DWORD_PTR>(head)), c.expected) << c.name;
    // A value below 0x10000 is the old form, a file handle: the head is read by name.
    EXPECT_EQ(plugin.isSupported(path.c_str(), 0), c.expected) << c.name;
    // 0x1234 is below 0x10000 but is no handle the test opened, so the right answer can only come
    // from reading the file by its name.
    EXPECT_EQ(plugin.isSupportedW(WideFromAnsi(path).c_str(), 0x1234), c.expected) << c.name;
  }
  EXPECT_EQ(plugin.isSupported((folder + "\\missing.par").c_str(), 0), 0);
}

TEST_F(PackListing, RecordsOfEveryKindFromFileAndMemory) {
  for (const SamplePack& sample : PacksOfEveryKind()) {
    SCOPED_TRACE(sample.kind);
    // The image is kept beside the written bytes because its offsets and payload sizes are what
    // the listed records are compared with.
    const PackImage image = MakePackImage(sample.kind, sample.files);
    const Bytes pack = WritePack(image);
    const std::string path = Write("pack.bin", pack);
    RecordList<HostArchiveRecord> fromFile, fromMemory;
    ASSERT_EQ(List(path, 0, &fromFile), 0);
    ASSERT_EQ(ListMemory(pack, &fromMemory), 0);
    for (const RecordList<HostArchiveRecord>* list : {&fromFile, &fromMemory}) {
      ASSERT_EQ(list->records.size(), sample.files.size());
      // The block holds one record more than the pack has files, and that last one must be all
      // zero: it marks the end of the list for the host.
      EXPECT_EQ(list->blockBytes, (sample.files.size() + 1) * sizeof(HostArchiveRecord));
      EXPECT_TRUE(list->endZeroed);
      for (size_t i = 0; i < sample.files.size(); ++i) {
        const HostArchiveRecord& record = list->records[i];
        const PackFileSpec& file = sample.files[i];
        EXPECT_STREQ(record.method, MethodNameOf(sample.kind, file.method)) << i;
        EXPECT_EQ(record.position, image.records[i].offset) << i;
        EXPECT_EQ(record.compsize, image.payloads[i].size()) << i;
        EXPECT_EQ(record.filesize, file.data.size()) << i;
        EXPECT_STREQ(record.path, "") << i;
        EXPECT_EQ(record.filename, file.name) << i;
        // Only PVA records carry a checksum, taken over the unpacked data; the other kinds must
        // report 0.
        EXPECT_EQ(record.crc, sample.kind == PackPva ? PackCrc32(file.data) : 0u) << i;
      }
    }
    const ULONG_PTR modified = ModifiedSeconds(path);
    EXPECT_GT(modified, 1500000000u);
    for (const HostArchiveRecord& record : fromFile.records) EXPECT_EQ(record.timestamp, modified);
    // Memory input has no file behind it to take a time from, so the field stays 0.
    for (const HostArchiveRecord& record : fromMemory.records) EXPECT_EQ(record.timestamp, 0u);
  }
}

TEST_F(PackListing, WideRecordsCarryTheNamesInUtf16) {
  // "画像.pgd" in code page 932, in a folder no ANSI name reaches.
  const std::string sjisName = "\x89\xE6\x91\x9C.pgd";
  const Bytes data = PictureLikeBytes(700, 9);
  const Bytes pack = BuildPack(PackPar, {{sjisName, data, PackZlib}, {"b.pgd", data, PackStored}});
  const std::wstring wideFolder = WideFromAnsi(folder) + L"\\\uADF8\uB9BC";
  ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
  const std::wstring path = wideFolder + L"\\\u30D1\u30C3\u30AF.par";
  ASSERT_TRUE(WriteWideFile(path, pack));

  EXPECT_EQ(plugin.isSupportedW(path.c_str(), 0), 1);
  HLOCAL block = nullptr;
  ASSERT_EQ(plugin.getArchiveInfoW(path.c_str(), 0, 0, &block), 0);
  RecordList<HostArchiveRecordW> list = TakeRecords<HostArchiveRecordW>(block);
  ASSERT_EQ(list.records.size(), 2u);
  // Two entries and the end record make three.
  EXPECT_EQ(list.blockBytes, 3 * sizeof(HostArchiveRecordW));
  EXPECT_STREQ(list.records[0].filename, L"\u753B\u50CF.pgd");
  EXPECT_STREQ(list.records[0].method, "zlib");
  EXPECT_STREQ(list.records[0].path, L"");
  EXPECT_EQ(list.records[0].filesize, data.size());
  EXPECT_GT(list.records[0].timestamp, 0u);

  HostArchiveRecordW info;
  // The name is asked for in capitals; flag 0x80 ignores case, and the record still returns the
  // name as the pack spells it.
  EXPECT_EQ(plugin.getFileInfoW(path.c_str(), 0, L"\u753B\u50CF.PGD", 0x80, &info), 0);
  EXPECT_EQ(info.position, list.records[0].position);
  EXPECT_STREQ(info.filename, L"\u753B\u50CF.pgd");
  // Hangul has no code page 932 form: in no pack.
  EXPECT_EQ(plugin.getFileInfoW(path.c_str(), 0, L"\uADF8.pgd", 0x80, &info), 8);
  // A file that isn't there gives 6, unlike the 8 for a name not found in a pack that was read.
  EXPECT_EQ(plugin.getArchiveInfo("missing.par", 0, 0, &block), 6);
  RemoveWideFolder(wideFolder);
}

TEST_F(PackListing, GetFileInfoFindsTheFirstOfAName) {
  // The two sizes differ so that filesize alone tells which of the like-named entries was found.
  const Bytes first = RandomBytes(40, 1);
  const Bytes second = RandomBytes(50, 2);
  const Bytes pack = BuildPack(
      PackPar,
      {{"pic.pgd", first, PackStored}, {"PIC.PGD", second, PackLzss}, {"pic.pgd", second, PackZlib}});
  const std::string path = Write("dup.par", pack);
  // Without 0x80 the match is exact: "PIC.PGD" skips the first entry and finds the 50-byte second,
  // while "Pic.pgd" finds nothing. With 0x80 "Pic.pgd" stops at the first entry, 40 bytes long. A
  // mere beginning such as "pic.pg" is no match.
  struct Case {
    const char* name;
    unsigned int flag;
    int expected;
    size_t size;  // of the entry found
  } cases[] = {
      {"pic.pgd", 0, 0, first.size()},    {"PIC.PGD", 0, 0, second.size()}, {"Pic.pgd", 0, 8, 0},
      {"Pic.pgd", 0x80, 0, first.size()}, {"pic.pg", 0x80, 8, 0},           {"", 0, 8, 0},
  };
  for (const Case& c : cases) {
    HostArchiveRecord info;
    memset(&info, 0xCC, sizeof info);
    EXPECT_EQ(plugin.getFileInfo(path.c_str(), 0, c.name, c.flag, &info), c.expected) << c.name;
    if (c.expected == 0) {
      EXPECT_EQ(info.filesize, c.size) << c.name;
      // Case is ignored here because under 0x80 the record holds the stored "pic.pgd", not the
      // "Pic.pgd" asked for.
      EXPECT_STRCASEEQ(info.filename, c.name);
    }
    HostArchiveRecord fromMemory;
    // For memory input the pack's address takes the place of the path and its size that of the
    // offset; bit 0 of the flag says so and combines with 0x80 to 0x81.
    EXPECT_EQ(plugin.getFileInfo(reinterpret_cast<const char*>(pack.data()),
                                 static_cast<LONG_PTR>(pack.size()), c.name, c.flag | 1, &fromMemory),
              c.expected)
        << c.name;
    if (c.expected == 0) {
      EXPECT_EQ(fromMemory.timestamp, 0u);
    }
  }
}

TEST_F(PackListing, APackFurtherInAFile) {
  const std::vector<PackFileSpec> files = {{"a.pgd", RandomBytes(300, 1), PackZlib},
                                           {"b.pgd", PictureLikeBytes(2000, 2), PackLzss}};
  const PackImage image = MakePackImage(PackPar, files);
  Bytes file = RandomBytes(5003, 7);  // e.g. a program the pack was appended to
  // Taken before the pack is appended, while the size is still the pack's offset, 5003.
  const LONG_PTR start = static_cast<LONG_PTR>(file.size());
  const Bytes pack = WritePack(image);
  file.insert(file.end(), pack.begin(), pack.end());
  const std::string path = Write("game.exe", file);

  RecordList<HostArchiveRecord> list;
  // At offset 0 the plug-in meets the random bytes, and it must answer 2 rather than search onward
  // for the pack.
  EXPECT_EQ(List(path, 0, &list), 2);
  ASSERT_EQ(List(path, start, &list), 0);
  ASSERT_EQ(list.records.size(), 2u);
  for (size_t i = 0; i < files.size(); ++i) {
    // Positions count from the start of the file, not of the pack, so each is the record's own
    // offset plus 5003.
    EXPECT_EQ(list.records[i].position, static_cast<ULONG_PTR>(start) + image.records[i].offset);
    // GetFile finds the pack again from the position alone.
    Bytes bytes;
    ASSERT_EQ(Extract(path, list.records[i].position, &bytes), 0) << i;
    EXPECT_EQ(bytes, files[i].data) << i;
  }
  // file now includes the pack, so this offset lies 10 bytes past the end of the whole file.
  EXPECT_EQ(List(path, static_cast<LONG_PTR>(file.size()) + 10, &list), 2);
}

}  // namespace
