// Several threads calling the archive plug-in at once get the answers one
// thread gets: every entry of packs of each kind, listed and extracted into
// memory and into a folder of each thread's own, from 8 threads together.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/wine/pack_fixture.h"

namespace {

const int kThreads = 8;
const int kRounds = 4;

struct PackUnderTest {
  std::string path;
  std::vector<HostArchiveRecord> records;
  std::vector<Bytes> contents;  // extracted by one thread
};

// Everything one thread sees of the packs; false at the first wrong answer.
bool SameAnswers(const HostPackPlugin& plugin, const std::vector<PackUnderTest>& packs,
                 const std::string& out) {
  for (int round = 0; round < kRounds; ++round) {
    for (const PackUnderTest& pack : packs) {
      HLOCAL block = nullptr;
      if (plugin.getArchiveInfo(pack.path.c_str(), 0, 0, &block) != 0) return false;
      RecordList<HostArchiveRecord> list = TakeRecords<HostArchiveRecord>(block);
      if (list.records.size() != pack.records.size()) return false;
      for (size_t i = 0; i < pack.records.size(); ++i) {
        if (memcmp(&list.records[i], &pack.records[i], sizeof(HostArchiveRecord)) != 0) return false;
        HLOCAL memory = nullptr;
        const LONG_PTR position = static_cast<LONG_PTR>(pack.records[i].position);
        if (plugin.getFile(pack.path.c_str(), position, reinterpret_cast<LPSTR>(&memory), kHostToMemory,
                           nullptr, 0) != 0 ||
            TakeBlockBytes(memory) != pack.contents[i])
          return false;
        // A stored empty entry's position is the next entry's: its file has that name.
        if (pack.records[i].compsize == 0) continue;
        if (plugin.getFile(pack.path.c_str(), position, const_cast<LPSTR>(out.c_str()), kHostToFolder,
                           nullptr, 0) != 0)
          return false;
        Bytes written;
        if (!ReadWideFile(WideFromAnsi(out + "\\" + pack.records[i].filename), &written) ||
            written != pack.contents[i])
          return false;
      }
    }
  }
  return true;
}

class PackThreads : public PackPluginTest {};

TEST_F(PackThreads, EightThreadsAtOnceAnswerAsOne) {
  std::vector<PackUnderTest> packs;
  int n = 0;
  for (const SamplePack& sample : PacksOfEveryKind()) {
    PackUnderTest pack;
    pack.path = Write("pack" + std::to_string(n++) + ".bin", BuildPack(sample.kind, sample.files));
    HLOCAL block = nullptr;
    ASSERT_EQ(plugin.getArchiveInfo(pack.path.c_str(), 0, 0, &block), 0);
    pack.records = TakeRecords<HostArchiveRecord>(block).records;
    for (const HostArchiveRecord& record : pack.records) {
      HLOCAL memory = nullptr;
      ASSERT_EQ(plugin.getFile(pack.path.c_str(), static_cast<LONG_PTR>(record.position),
                               reinterpret_cast<LPSTR>(&memory), kHostToMemory, nullptr, 0),
                0);
      pack.contents.push_back(TakeBlockBytes(memory));
    }
    packs.push_back(pack);
  }

  std::vector<std::string> outs;
  for (int t = 0; t < kThreads; ++t) {
    outs.push_back(folder + "\\thread" + std::to_string(t));
    ASSERT_TRUE(CreateDirectoryA(outs.back().c_str(), nullptr));
  }
  std::vector<char> agreed(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { agreed[t] = SameAnswers(plugin, packs, outs[t]) ? 1 : 0; });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(agreed[t]) << "thread " << t;
    RemoveScratchFolder(outs[t]);
  }
}

}  // namespace
