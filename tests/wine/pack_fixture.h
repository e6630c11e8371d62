// Tests of the real archive plug-in: the DLL loaded by path with every
// export, a scratch folder, packs built by the pack writer fixture, and the
// host's side of the calls (the record list copied out of its block, blocks
// freed with LocalFree).
#pragma once

#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/pack_exports.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/wine/guarded_memory.h"
#include "tests/wine/plugin_fixture.h"
#include "tests/wine/plugin_under_test.h"
#include "tests/wine/scratch_files.h"

// The records of a GetArchiveInfo block, the zeroed last one left out;
// blockBytes is what the block holds.
template <typename Record>
struct RecordList {
  std::vector<Record> records;
  SIZE_T blockBytes = 0;
  bool endZeroed = false;  // the record after the last is all zero
};

// Copies the records out of the block and frees it.
template <typename Record>
RecordList<Record> TakeRecords(HLOCAL block) {
  RecordList<Record> list;
  if (block == nullptr) return list;
  list.blockBytes = LocalSize(block);
  const Record* records = static_cast<const Record*>(LocalLock(block));
  const size_t room = list.blockBytes / sizeof(Record);
  size_t count = 0;
  while (records != nullptr && count < room && records[count].method[0] != 0) ++count;
  if (records != nullptr) {
    list.records.assign(records, records + count);
    if (count < room) {
      const uint8_t* end = reinterpret_cast<const uint8_t*>(&records[count]);
      list.endZeroed = true;
      for (size_t i = 0; i < sizeof(Record); ++i) list.endZeroed = list.endZeroed && end[i] == 0;
    }
    LocalUnlock(block);
  }
  LocalFree(block);
  return list;
}

// The bytes of a GetFile memory block, which is freed.
inline Bytes TakeBlockBytes(HLOCAL block) {
  Bytes bytes;
  if (block == nullptr) return bytes;
  const SIZE_T size = LocalSize(block);
  const uint8_t* data = static_cast<const uint8_t*>(LocalLock(block));
  if (data != nullptr) bytes.assign(data, data + size);
  if (data != nullptr) LocalUnlock(block);
  LocalFree(block);
  return bytes;
}

// RecordProgress for the archive plug-in's callback, whose last argument is
// the same pointer-sized value under another name.
inline HostArchiveProgress LoggedProgress() { return reinterpret_cast<HostArchiveProgress>(RecordProgress); }

class PackPluginTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadHostPackPlugin(pluginPath.c_str(), &plugin)) << pluginPath;
    folder = MakeScratchFolder();
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override {
    UnloadHostPackPlugin(&plugin);
    RemoveScratchFolder(folder);
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    return WriteScratchFile(folder, name, bytes);
  }

  // GetArchiveInfo from the file (the pack `start` bytes in) or from memory.
  int List(const std::string& path, LONG_PTR start, RecordList<HostArchiveRecord>* list) {
    HLOCAL block = reinterpret_cast<HLOCAL>(1);
    const int result = plugin.getArchiveInfo(path.c_str(), start, 0, &block);
    return Finish(result, block, list);
  }
  int ListMemory(const Bytes& pack, RecordList<HostArchiveRecord>* list) {
    HLOCAL block = reinterpret_cast<HLOCAL>(1);
    const int result = plugin.getArchiveInfo(reinterpret_cast<const char*>(pack.data()),
                                             static_cast<LONG_PTR>(pack.size()), 1, &block);
    return Finish(result, block, list);
  }

  // GetFile of the entry at `position` into memory; the bytes on success.
  int Extract(const std::string& path, ULONG_PTR position, Bytes* bytes, ProgressLog* log = nullptr) {
    HLOCAL block = reinterpret_cast<HLOCAL>(1);
    const int result = plugin.getFile(
        path.c_str(), static_cast<LONG_PTR>(position), reinterpret_cast<LPSTR>(&block), kHostToMemory,
        log != nullptr ? LoggedProgress() : nullptr, reinterpret_cast<LONG_PTR>(log));
    if (result == 0) {
      *bytes = TakeBlockBytes(block);
    } else {
      EXPECT_EQ(block, reinterpret_cast<HLOCAL>(1)) << "a failed GetFile to memory touched the handle";
    }
    return result;
  }

  // GetFile of the entry at `position` into the folder `dest`.
  int ExtractInto(const std::string& path, ULONG_PTR position, const std::string& dest,
                  ProgressLog* log = nullptr) {
    return plugin.getFile(path.c_str(), static_cast<LONG_PTR>(position), const_cast<LPSTR>(dest.c_str()),
                          kHostToFolder, log != nullptr ? LoggedProgress() : nullptr,
                          reinterpret_cast<LONG_PTR>(log));
  }

  HostPackPlugin plugin = {};
  std::string folder;

 private:
  template <typename Record>
  static int Finish(int result, HLOCAL block, RecordList<Record>* list) {
    if (result == 0) {
      *list = TakeRecords<Record>(block);
    } else {
      EXPECT_EQ(block, nullptr) << "a failed GetArchiveInfo left the handle set";
    }
    return result;
  }
};

// A pack of every method with entries of several sizes, and what they hold.
struct SamplePack {
  PackKind kind;
  std::vector<PackFileSpec> files;
};

// PAR with the three methods, FPK (also with compressed entries under its
// magic, as early packers wrote) and PVA, each with an empty, a one-byte, a
// random and a picture-sized entry.
inline std::vector<SamplePack> PacksOfEveryKind() {
  std::vector<SamplePack> packs;
  const Bytes sizes[] = {Bytes(), Bytes{0x5A}, RandomBytes(1500, 3), PictureLikeBytes(48 * 1024 + 7, 4)};
  const PackMethod methods[] = {PackStored, PackLzss, PackZlib};
  for (PackKind kind : {PackPar, PackFpk, PackPva}) {
    SamplePack pack{kind, {}};
    int n = 0;
    for (PackMethod method : methods) {
      for (const Bytes& data : sizes) {
        pack.files.push_back(PackFileSpec{"e" + std::to_string(n++) + ".bin", data, method});
      }
      if (kind == PackPva) break;  // PVA entries are all zlib blocks
    }
    packs.push_back(pack);
  }
  return packs;
}
