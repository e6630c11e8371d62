// GetFile and GetFileW through the real DLL: every method into memory and
// into a folder, progress and stopping, refusals, damaged packs and names
// that would leave the folder.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "tests/wine/pack_fixture.h"

namespace {

// Tests here follow one path: a pack is built and written into the scratch folder, listed, and
// each record's position from that listing is handed back as the key for extraction. The helpers
// fix the output place at "out" below the scratch folder, so what was written there can be read
// back or counted.
class PackExtraction : public PackPluginTest {
 protected:
  // A failed read is recorded with EXPECT, since a fatal ASSERT cannot be used in a function that
  // returns a value. The caller therefore goes on to compare whatever is in the buffer.
  Bytes FileInFolder(const std::string& name) {
    Bytes bytes;
    EXPECT_TRUE(ReadWideFile(WideFromAnsi(folder + "\\out\\" + name), &bytes)) << name;
    return bytes;
  }
  // The result of CreateDirectoryA is ignored so that repeated calls in one test reuse the folder.
  // Files already in it stay, which matters to callers that count them.
  std::string OutFolder() {
    const std::string out = folder + "\\out";
    CreateDirectoryA(out.c_str(), nullptr);
    return out;
  }
};

TEST_F(PackExtraction, EveryMethodIntoMemoryAndIntoAFolder) {
  for (const SamplePack& sample : PacksOfEveryKind()) {
    SCOPED_TRACE(sample.kind);
    // Each kind of pack is written under the same neutral name, so the kind has to be told from
    // the contents and not from the extension.
    const std::string path = Write("pack.bin", BuildPack(sample.kind, sample.files));
    RecordList<HostArchiveRecord> list;
    ASSERT_EQ(List(path, 0, &list), 0);
    // Records and source files are paired by index below, so the counts must agree before either
    // is indexed.
    ASSERT_EQ(list.records.size(), sample.files.size());
    const std::string out = OutFolder();
    size_t written = 0;
    for (size_t i = 0; i < sample.files.size(); ++i) {
      // A stored empty entry shares its position with the entry after it,
      // which is the one GetFile gives for it.
      if (list.records[i].compsize == 0) continue;
      ++written;
      Bytes bytes;
      ASSERT_EQ(Extract(path, list.records[i].position, &bytes), 0) << i;
      EXPECT_EQ(bytes, sample.files[i].data) << i;
      ASSERT_EQ(ExtractInto(path, list.records[i].position, out), 0) << i;
      EXPECT_EQ(FileInFolder(sample.files[i].name), sample.files[i].data) << i;
    }
    // Nothing else was left in the folder, no temporary file included.
    EXPECT_EQ(FilesInFolder(WideFromAnsi(out)).size(), written);
    // The folder is emptied between kinds; otherwise files left by one sample would raise the next
    // sample's count above its own number of written entries.
    RemoveScratchFolder(out);
  }
}

// One buffer of 1,048,576 bytes goes through all three methods, so a difference between the
// results can only come from the method and not from the data.
TEST_F(PackExtraction, AMegabyteEntryOfEachMethod) {
  const Bytes data = PictureLikeBytes(1 << 20, 11);
  const Bytes pack = BuildPack(
      PackPar,
      {{"big.stored", data, PackStored}, {"big.lzss", data, PackLzss}, {"big.zlib", data, PackZlib}});
  const std::string path = Write("big.par", pack);
  RecordList<HostArchiveRecord> list;
  ASSERT_EQ(List(path, 0, &list), 0);
  for (const HostArchiveRecord& record : list.records) {
    Bytes bytes;
    ASSERT_EQ(Extract(path, record.position, &bytes), 0) << record.filename;
    // Compared as a single bool, so a mismatch names the entry without printing the buffers.
    EXPECT_TRUE(bytes == data) << record.filename;
  }
}

// The folder name is Hangul, which Shift-JIS cannot express, while the name stored in the pack is
// Shift-JIS. The output must therefore combine a wide folder path with a converted entry name: 89
// E6 becomes U+753B and 91 9C becomes U+50CF, the name read back further down.
TEST_F(PackExtraction, WideNamesIntoAFolderNoAnsiNameReaches) {
  const std::string sjisName = "\x89\xE6\x91\x9C.pgd";  // 画像.pgd
  const Bytes data = PictureLikeBytes(5000, 5);
  const std::wstring korean = WideFromAnsi(folder) + L"\\\uADF8\uB9BC \uD30C\uC77C";
  ASSERT_TRUE(CreateDirectoryW(korean.c_str(), nullptr));
  const std::wstring path = korean + L"\\\u30D1\u30C3\u30AF.pva";
  ASSERT_TRUE(WriteWideFile(path, BuildPack(PackPva, {{sjisName, data, PackZlib}})));
  HLOCAL block = nullptr;
  // The wide entry points are called directly because the fixture's List and Extract are used with
  // narrow paths, which could not carry this folder.
  ASSERT_EQ(plugin.getArchiveInfoW(path.c_str(), 0, 0, &block), 0);
  RecordList<HostArchiveRecordW> list = TakeRecords<HostArchiveRecordW>(block);
  ASSERT_EQ(list.records.size(), 1u);
  const LONG_PTR position = static_cast<LONG_PTR>(list.records[0].position);

  // The third argument changes meaning with the flags: here it is the folder's path, but with
  // kHostToMemory it is the address of the handle that receives the block. Hence the two different
  // casts.
  ASSERT_EQ(
      plugin.getFileW(path.c_str(), position, const_cast<LPWSTR>(korean.c_str()), kHostToFolder, nullptr, 0),
      0);
  Bytes written;
  ASSERT_TRUE(ReadWideFile(korean + L"\\\u753B\u50CF.pgd", &written));
  EXPECT_EQ(written, data);
  HLOCAL memory = nullptr;
  ASSERT_EQ(
      plugin.getFileW(path.c_str(), position, reinterpret_cast<LPWSTR>(&memory), kHostToMemory, nullptr, 0),
      0);
  EXPECT_EQ(TakeBlockBytes(memory), data);
  // With a trailing separator on the folder, the same file is replaced.
  const std::wstring slashed = korean + L"\\";
  ASSERT_EQ(
      plugin.getFileW(path.c_str(), position, const_cast<LPWSTR>(slashed.c_str()), kHostToFolder, nullptr, 0),
      0);
  // Two files are the pack itself and one output. A second output under another spelling of the
  // path would make three.
  EXPECT_EQ(FilesInFolder(korean).size(), 2u);
  RemoveWideFolder(korean);
}

// The old file has 5000 bytes and the new data 999, so overwriting in place without cutting the
// length would leave a tail of 4001 bytes and fail the comparison. The count of one also rules out
// a leftover beside it.
TEST_F(PackExtraction, ReplacesAnExistingFile) {
  const Bytes data = RandomBytes(999, 4);
  const std::string path = Write("one.par", BuildPack(PackPar, {{"one.pgd", data, PackLzss}}));
  const std::string out = OutFolder();
  ASSERT_FALSE(WriteScratchFile(out, "one.pgd", RandomBytes(5000, 1)).empty());
  RecordList<HostArchiveRecord> list;
  ASSERT_EQ(List(path, 0, &list), 0);
  ASSERT_EQ(ExtractInto(path, list.records[0].position, out), 0);
  EXPECT_EQ(FileInFolder("one.pgd"), data);
  EXPECT_EQ(FilesInFolder(WideFromAnsi(out)).size(), 1u);
}

// Two pack kinds with two methods each give four runs. In each, progress must start at 0, never
// fall and end at 200000, with 200000 as the denominator throughout.
TEST_F(PackExtraction, ProgressRunsToTheTotalAndStoppingLeavesNoFile) {
  const Bytes data = PictureLikeBytes(200000, 8);
  for (PackKind kind : {PackPar, PackPva}) {
    SCOPED_TRACE(kind);
    const std::string path =
        Write("p.bin", BuildPack(kind, {{"p.pgd", data, PackZlib}, {"q.pgd", data, PackLzss}}));
    RecordList<HostArchiveRecord> list;
    ASSERT_EQ(List(path, 0, &list), 0);
    for (const HostArchiveRecord& record : list.records) {
      ProgressLog log;
      // The log's own address is expected back as user data in each call, which shows that the
      // value passes through the plug-in unchanged.
      const intptr_t expectedUserData = reinterpret_cast<intptr_t>(&log);
      Bytes bytes;
      ASSERT_EQ(Extract(path, record.position, &bytes, &log), 0);
      ASSERT_FALSE(log.calls.empty());
      EXPECT_EQ(log.calls.front().num, 0);
      EXPECT_EQ(log.calls.back().num, static_cast<int>(data.size()));
      for (size_t i = 0; i < log.calls.size(); ++i) {
        EXPECT_EQ(log.calls[i].denom, static_cast<int>(data.size()));
        EXPECT_EQ(log.calls[i].userData, expectedUserData);
        if (i > 0) {
          EXPECT_GE(log.calls[i].num, log.calls[i - 1].num);
        }
      }
      // Stops at the first call and at the last one of the complete run. At the last call the
      // count already equals the total, yet the answer must still be 1 and no file may remain.
      // This relies on extraction into a folder making as many calls as extraction into memory
      // did.
      for (size_t stopAt : {size_t(1), log.calls.size()}) {
        ProgressLog stopping;
        stopping.stopAtCall = stopAt;
        const std::string out = OutFolder();
        EXPECT_EQ(ExtractInto(path, record.position, out, &stopping), 1) << stopAt;
        // An equal count proves that no further call came after the one that asked to stop.
        EXPECT_EQ(stopping.calls.size(), stopAt);
        EXPECT_TRUE(FilesInFolder(WideFromAnsi(out)).empty()) << stopAt;
        // The log is reused for the run into memory, so the calls of the folder run are dropped
        // first.
        stopping.calls.clear();
        EXPECT_EQ(Extract(path, record.position, &bytes, &stopping), 1) << stopAt;
      }
    }
  }
}

// Each call departs from a valid request in one respect, so the code it returns can be tied to
// that one cause. The same pack and position serve wherever a valid one is needed.
TEST_F(PackExtraction, RefusalsAndTheirCodes) {
  const Bytes data = RandomBytes(64, 2);
  const Bytes pack = BuildPack(PackFpk, {{"a.pgd", data, PackStored}});
  const std::string path = Write("a.fpk", pack);
  const std::string notPack = Write("text.fpk", Bytes(100, 'x'));
  RecordList<HostArchiveRecord> list;
  ASSERT_EQ(List(path, 0, &list), 0);
  const ULONG_PTR position = list.records[0].position;
  HLOCAL block = nullptr;
  const std::string out = OutFolder();
  // Input from memory is not offered.
  EXPECT_EQ(plugin.getFile(reinterpret_cast<const char*>(pack.data()), static_cast<LONG_PTR>(pack.size()),
                           reinterpret_cast<LPSTR>(&block), kHostToMemory | 1, nullptr, 0),
            -1);
  // Path, position and folder are all valid here, which leaves the flags as the reason for the -1.
  EXPECT_EQ(plugin.getFile(path.c_str(), static_cast<LONG_PTR>(position), const_cast<LPSTR>(out.c_str()),
                           0x200, nullptr, 0),
            -1);
  Bytes bytes;
  // The pack holds a single entry, so a position one higher belongs to none. A near miss must be
  // refused and not rounded to the nearest entry.
  EXPECT_EQ(Extract(path, position + 1, &bytes), 8);
  EXPECT_EQ(Extract(notPack, 0, &bytes), 2);
  EXPECT_EQ(Extract(folder + "\\missing.fpk", position, &bytes), 6);
  // A missing output folder is an error; it is not created on demand.
  EXPECT_EQ(ExtractInto(path, position, folder + "\\no such folder"), 9);
  RecordList<HostArchiveRecord> none;
  EXPECT_EQ(List(notPack, 0, &none), 2);
  EXPECT_EQ(List(folder + "\\missing.fpk", 0, &none), 6);
  EXPECT_EQ(plugin.getArchiveInfo(path.c_str(), -1, 0, &block), 2);
  // The handle was null from the start and must still be null after the refused calls that were
  // given its address.
  EXPECT_EQ(block, nullptr);
  EXPECT_TRUE(FilesInFolder(WideFromAnsi(out)).empty());
}

TEST_F(PackExtraction, ABelievableSizeBeyondTheAddressSpaceAnswersOutOfMemory) {
  // 1.5 GiB declared for a 2 MiB zlib stream is within what zlib can make of
  // it, but no 32-bit process without the large address space has room.
  if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit process may well find the room";
  PackImage image = MakePackImage(PackPar, {{"vast.pgd", RandomBytes(2 << 20, 5), PackZlib}});
  // The first word of a zlib payload here is its declared original size. 0x60000000 is
  // 1,610,612,736 bytes. Deflate expands by at most about 1032 to 1, so 2 MiB could yield roughly
  // 2 GiB and the claim cannot be dismissed as damage. Random bytes keep the stream near 2 MiB.
  // Overwriting the word leaves the payload's length alone, so the entries need no new placing.
  PutPackWord(image.payloads[0], 0, 0x60000000u);
  const std::string path = Write("vast.par", WritePack(image));
  RecordList<HostArchiveRecord> list;
  ASSERT_EQ(List(path, 0, &list), 0);
  ASSERT_EQ(list.records.size(), 1u);
  EXPECT_EQ(list.records[0].filesize, 0x60000000u);
  Bytes bytes;
  EXPECT_EQ(Extract(path, list.records[0].position, &bytes), 4);
  const std::string out = OutFolder();
  EXPECT_EQ(ExtractInto(path, list.records[0].position, out), 4);
  EXPECT_TRUE(FilesInFolder(WideFromAnsi(out)).empty());
}

// A sparse file, 4 KB on disk, whose head counts 2^24 entries over 400 MB of
// zeros: broken, found by its first record, before room for 2^24 records
// (940 MB, past what a 32-bit host has) is asked for.
TEST_F(PackExtraction, AHugeCountOverASparseFileIsBroken) {
  // The count follows the four letters in little-endian order, so 0, 0, 0, 1 reads as 0x01000000,
  // which is 16,777,216.
  const std::string path = Write("sparse.par", Bytes{'C', 'R', 'A', 'P', 0, 0, 0, 1});
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  // The length is exactly the head plus a full table for that count, so comparing the count with
  // the file size finds nothing wrong and the records themselves must be looked at.
  size.QuadPart = kPackHeadSize + (LONGLONG(kPackEntrySize) << 24);
  // The outcome is kept in a variable so that the handle is closed before the assertion can leave
  // the test. Still open with no sharing, the file could not be read by the plug-in.
  const bool sized = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  ASSERT_TRUE(sized);
  RecordList<HostArchiveRecord> list;
  EXPECT_EQ(List(path, 0, &list), 3);
  EXPECT_TRUE(list.records.empty());
}

// Damage in the head or table must already fail the listing, while damage inside a payload lets
// the listing succeed and shows only when that entry is extracted. The two expected codes in each
// case keep these stages apart.
TEST_F(PackExtraction, DamagedPacksAnswerWithoutCrashingOrWriting) {
  const Bytes data = PictureLikeBytes(3000, 6);
  const std::vector<PackFileSpec> par = {{"ok.pgd", RandomBytes(100, 1), PackStored},
                                         {"bad.pgd", data, PackZlib}};
  struct Case {
    const char* what;
    Bytes pack;
    int listed;     // GetArchiveInfo's answer
    int extracted;  // GetFile's for the second entry, when listed
  };
  std::vector<Case> cases;
  {
    Bytes pack = BuildPack(PackPar, par);
    // What remains is the head, the whole first record and 10 bytes of the second, so the cut
    // falls inside a record.
    pack.resize(kPackHeadSize + kPackEntrySize + 10);  // the table cut short
    cases.push_back({"truncated table", pack, 3, 0});
  }
  {
    PackImage image = MakePackImage(PackPar, par);
    image.records[1].offset = 1u << 30;
    cases.push_back({"offset past the end", WritePack(image), 3, 0});
  }
  {
    PackImage image = MakePackImage(PackPar, par);
    // The second payload is the last in the pack, so 64 more bytes reach beyond the end of the
    // file; on the first entry they would merely overlap its neighbour.
    image.records[1].size += 64;
    cases.push_back({"size past the end", WritePack(image), 3, 0});
  }
  {
    PackImage image = MakePackImage(PackPar, par);
    image.count = 0x7FFFFFFF;
    cases.push_back({"huge entry count", WritePack(image), 3, 0});
  }
  {
    PackImage image = MakePackImage(PackPar, par);
    // The first four bytes are the declared size, so 10 and 11 lie in the compressed data and the
    // listing is unaffected.
    image.payloads[1][10] ^= 0xFF;  // inside the zlib stream
    image.payloads[1][11] ^= 0xFF;
    cases.push_back({"bad zlib", WritePack(image), 0, 3});
  }
  {
    PackImage image = MakePackImage(PackPar, par);
    // A stream made from 3000 bytes cannot expand to 2,147,483,632, so the answer is 3 for damaged
    // data. The believable 1.5 GiB in the test above gets 4 instead.
    PutPackWord(image.payloads[1], 0, 0x7FFFFFF0u);  // declared original size
    cases.push_back({"huge declared size", WritePack(image), 0, 3});
  }
  {
    PackImage image = MakePackImage(PackPar, par);
    // Byte 15 of the name field takes part in choosing the method. An unrecognised value gives 2,
    // not the 3 of damaged data.
    image.records[1].name[15] = 0x90;
    cases.push_back({"unknown method", WritePack(image), 0, 2});
  }
  {
    // An LZSS reference 5 back as the first item.
    PackImage image =
        MakePackImage(PackPar, {{"ok.pgd", Bytes(4, 1), PackStored}, {"bad.pgd", data, PackLzss}});
    Bytes payload(4);
    // The payload promises 20 bytes of output, but nothing has been produced when its first item
    // is read, so a distance of 5 points before the start of the output.
    PutPackWord(payload, 0, 20);
    for (uint8_t b : {0x00, 0x20, 0x05, 0x00, 0x00}) payload.push_back(b);
    image.payloads[1] = payload;
    // The new payload is 9 bytes long, so offsets and sizes have to be worked out again; with the
    // old ones the listing itself could fail and the decoder would not be reached.
    PlacePackEntries(image);
    cases.push_back({"reference before the start", WritePack(image), 0, 3});
  }
  for (const char* spoil : {"block crc", "original crc", "original size"}) {
    PvaFields fields;
    if (strcmp(spoil, "block crc") == 0) fields.blockCrc = 1234;
    if (strcmp(spoil, "original crc") == 0) fields.originalCrc = 1234;
    // One more than the real length, 3001 for 3000 bytes, the smallest excess that has to be
    // noticed.
    if (strcmp(spoil, "original size") == 0) fields.originalSize = static_cast<int64_t>(data.size()) + 1;
    PackImage image = MakePackImage(PackPva, par);
    image.payloads[1] = EncodePvaPayload(data, fields);
    PlacePackEntries(image);
    cases.push_back({spoil, WritePack(image), 0, 3});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("damaged.par", c.pack);
    RecordList<HostArchiveRecord> list;
    ASSERT_EQ(List(path, 0, &list), c.listed);
    RecordList<HostArchiveRecord> fromMemory;
    GuardedBytes guarded = PlaceBeforeGuardPage(c.pack);
    // Starts as a non-null value that is no real handle. A refused listing may leave it there, so
    // the block is freed only in cases where a listing is expected.
    HLOCAL block = reinterpret_cast<HLOCAL>(1);
    EXPECT_EQ(plugin.getArchiveInfo(reinterpret_cast<const char*>(guarded.data),
                                    static_cast<LONG_PTR>(guarded.size), 1, &block),
              c.listed);
    if (block != nullptr && c.listed == 0) LocalFree(block);
    ReleaseGuardedBytes(&guarded);
    // Without a listing there are no positions to extract from.
    if (c.listed != 0) continue;
    ASSERT_EQ(list.records.size(), 2u);
    Bytes bytes;
    EXPECT_EQ(Extract(path, list.records[1].position, &bytes), c.extracted);
    const std::string out = OutFolder();
    EXPECT_EQ(ExtractInto(path, list.records[1].position, out), c.extracted);
    EXPECT_TRUE(FilesInFolder(WideFromAnsi(out)).empty());
    // The sound entry beside it still comes out.
    EXPECT_EQ(Extract(path, list.records[0].position, &bytes), 0);
  }
}

// Extraction goes into a folder two levels below the scratch folder, so that a name climbing one
// or two levels would land in a place that is counted at the end. Each file must also be readable
// under its listed name, which a device name such as CON would prevent.
TEST_F(PackExtraction, NamesThatWouldLeaveTheFolderStayInIt) {
  // The literal holding \x01 is split because the b after it would otherwise be read as another
  // hex digit, giving the single character 0x1B.
  const char* hostile[] = {"..\\..\\evil.pgd",
                           "../up.pgd",
                           "C:\\win.pgd",
                           "CON",
                           "nul.txt",
                           "a\x01"
                           "b.pgd",
                           "..",
                           "sub/dir.pgd",
                           ""};
  std::vector<PackFileSpec> files;
  int n = 0;
  // Length and seed both grow with n, from 10 to 18 bytes, so contents written under another
  // entry's name are detected. Odd entries use LZSS and even ones are stored.
  for (const char* name : hostile)
    files.push_back({name, RandomBytes(10 + n, n), n % 2 ? PackLzss : PackStored}), ++n;
  const std::string path = Write("hostile.fpk", BuildPack(PackFpk, files));
  RecordList<HostArchiveRecord> list;
  ASSERT_EQ(List(path, 0, &list), 0);
  ASSERT_EQ(list.records.size(), files.size());
  const std::string out = OutFolder();
  const std::string deeper = out + "\\deeper";
  ASSERT_TRUE(CreateDirectoryA(deeper.c_str(), nullptr));
  for (size_t i = 0; i < files.size(); ++i) {
    const HostArchiveRecord& record = list.records[i];
    const std::string shown = record.filename;
    EXPECT_FALSE(shown.empty()) << i;
    EXPECT_EQ(shown.find_first_of("\\/:\x01"), std::string::npos) << shown;
    EXPECT_NE(shown, "..");
    ASSERT_EQ(ExtractInto(path, record.position, deeper), 0) << shown;
    // The file has the name the listing showed, inside the folder.
    Bytes bytes;
    EXPECT_TRUE(ReadWideFile(WideFromAnsi(deeper + "\\" + shown), &bytes)) << shown;
    EXPECT_EQ(bytes, files[i].data) << shown;
    HostArchiveRecord info;
    // Looking the entry up by its listed name must lead back to the same position. If two hostile
    // names were turned into one, the lookup could not match both.
    EXPECT_EQ(plugin.getFileInfo(path.c_str(), 0, shown.c_str(), 0, &info), 0) << shown;
    EXPECT_EQ(info.position, record.position) << shown;
  }
  // Both counts rely on FilesInFolder leaving out subfolders, since "deeper" lies in the first
  // folder and "out" in the second.
  EXPECT_TRUE(FilesInFolder(WideFromAnsi(out)).empty());
  EXPECT_TRUE(FilesInFolder(WideFromAnsi(folder)).size() == 1);  // the pack alone
  EXPECT_EQ(GetFileAttributesA("C:\\win.pgd"), INVALID_FILE_ATTRIBUTES);
  RemoveScratchFolder(deeper);
}

}  // namespace
