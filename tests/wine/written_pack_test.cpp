// Packs made by the core's pack writer, listed and extracted through the
// real archive plug-in: FPK and PAR, every method, names in code page 932.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "packs/pack_writer.h"
#include "tests/wine/pack_fixture.h"

namespace {

struct Entry {
  std::string name;
  Bytes data;
};

// The pack the writer makes of `entries`, each by `choice`.
Bytes WrittenPack(PackKind kind, const std::vector<Entry>& entries, PackEntryChoice choice,
                  std::vector<PackMethod>* methods) {
  // Sized before the loop because the table keeps pointers to these elements, and growing the
  // vector would move them.
  std::vector<PackPayload> payloads(entries.size());
  std::vector<PackWriteEntry> table;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(EncodePackEntry(entries[i].data.data(), entries[i].data.size(), choice, entries[i].name.size(),
                              &payloads[i]),
              kPackWriteOk);
    // The method the encoder reports, which kEntryAuto leaves open until now. It is appended, so
    // `methods` must arrive empty for its indices to match those of `entries`.
    methods->push_back(payloads[i].method);
    table.push_back(
        {reinterpret_cast<const uint8_t*>(entries[i].name.data()), entries[i].name.size(), &payloads[i]});
  }
  uint64_t size = 0;
  Bytes pack;
  if (PackFileSize(table.data(), table.size(), &size) == kPackWriteOk) {
    pack.resize(static_cast<size_t>(size));
    EXPECT_EQ(WritePack(kind, table.data(), table.size(), pack.data(), pack.size()), kPackWriteOk);
  }
  // Freed only here, since WritePack reads the payloads through the table's pointers.
  for (PackPayload& payload : payloads) FreePackPayload(&payload);
  return pack;
}

class WrittenPacks : public PackPluginTest {};

TEST_F(WrittenPacks, EveryKindAndMethodListsAndExtracts) {
  // The last name is spelled as code page 932 bytes, two to a character, so it does not depend on
  // the source file's encoding. The one-byte entry covers data with nothing to compress.
  const std::vector<Entry> entries = {{"title.pgd", PictureLikeBytes(30000, 1)},
                                      {"noise.bin", RandomBytes(2001, 2)},
                                      {"one", Bytes{7}},
                                      {"\x89\xE6\x91\x9C\x88\xEA\x97\x97.pgd", PictureLikeBytes(4000, 3)}};
  // Indexed by PackMethod value, so the order must follow that enum.
  const char* const methodNames[] = {"store", "lzss", "zlib"};
  for (PackKind kind : {PackPar, PackFpk}) {
    for (PackEntryChoice choice : {kEntryAuto, kEntryStored, kEntryLzss, kEntryZlib}) {
      SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(choice));
      std::vector<PackMethod> methods;
      const std::string path = Write("written.pak", WrittenPack(kind, entries, choice, &methods));
      RecordList<HostArchiveRecord> list;
      ASSERT_EQ(List(path, 0, &list), 0);
      // Fatal on a mismatch, because the loop below indexes the records by entry number.
      ASSERT_EQ(list.records.size(), entries.size());
      for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_STREQ(list.records[i].filename, entries[i].name.c_str());
        // Checked against the method the encoder reported, not the one asked for.
        EXPECT_STREQ(list.records[i].method, methodNames[methods[i]]);
        EXPECT_EQ(list.records[i].filesize, entries[i].data.size());
        Bytes bytes;
        // The position comes from the listing, so this also checks that listing and extraction
        // agree on where an entry lies.
        ASSERT_EQ(Extract(path, list.records[i].position, &bytes), 0) << i;
        EXPECT_TRUE(bytes == entries[i].data) << i;
      }
    }
  }
}

}  // namespace
