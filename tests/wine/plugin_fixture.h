// A test with the real plug-in loaded under chosen settings, a scratch folder
// for its files, and the host's side of GetPicture: the two blocks copied out
// and freed with LocalFree, as a viewer does.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/fixtures/picture_builders.h"
#include "tests/wine/plugin_under_test.h"
#include "tests/wine/scratch_files.h"
#include "tests/wine/settings_key.h"

// What GetPicture handed over, copied before the blocks were freed.
struct DibCopy {
  Bytes info;                            // the whole BITMAPINFO block
  Bytes pixels;                          // the whole pixel block
  UINT infoFlags = LMEM_INVALID_HANDLE;  // LocalFlags of each block as returned
  UINT bitsFlags = LMEM_INVALID_HANDLE;
  bool movable = false;  // both handles differ from the addresses they lock to
};

// Copies both blocks and frees them. False when a handle is missing or
// cannot be locked.
inline bool TakeBlocks(HLOCAL infoHandle, HLOCAL bitsHandle, DibCopy* copy) {
  if (infoHandle == nullptr || bitsHandle == nullptr) return false;
  copy->infoFlags = LocalFlags(infoHandle);
  copy->bitsFlags = LocalFlags(bitsHandle);
  const uint8_t* info = static_cast<const uint8_t*>(LocalLock(infoHandle));
  const uint8_t* pixels = static_cast<const uint8_t*>(LocalLock(bitsHandle));
  bool locked = info != nullptr && pixels != nullptr;
  if (locked) {
    copy->info.assign(info, info + LocalSize(infoHandle));
    copy->pixels.assign(pixels, pixels + LocalSize(bitsHandle));
    copy->movable =
        static_cast<const void*>(info) != infoHandle && static_cast<const void*>(pixels) != bitsHandle;
  }
  if (info != nullptr) LocalUnlock(infoHandle);
  if (pixels != nullptr) LocalUnlock(bitsHandle);
  LocalFree(infoHandle);
  LocalFree(bitsHandle);
  return locked;
}

struct ProgressCall {
  int num;
  int denom;
  intptr_t userData;
};

// The progress callback's record; userData is its address. With stopAtCall
// n >= 1 the n-th call asks to stop.
struct ProgressLog {
  std::vector<ProgressCall> calls;
  size_t stopAtCall = 0;
};

inline int __stdcall RecordProgress(int num, int denom, intptr_t userData) {
  ProgressLog* log = reinterpret_cast<ProgressLog*>(userData);
  log->calls.push_back(ProgressCall{num, denom, userData});
  return log->stopAtCall != 0 && log->calls.size() >= log->stopAtCall ? 1 : 0;
}

class PluginTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeScratchFolder();
    ASSERT_FALSE(folder.empty());
  }

  void TearDown() override {
    UnloadPlugin(&plugin);
    DeleteSettingsKey();
    RemoveScratchFolder(folder);
  }

  // Loads the library with "BL" = levels and, unless color is negative,
  // "TC" = color; the key is deleted again once the library has read it.
  testing::AssertionResult Load(DWORD levels, int64_t color = -1) {
    UnloadPlugin(&plugin);
    DeleteSettingsKey();
    if (!WriteSettingsDword("BL", levels)) return testing::AssertionFailure() << "cannot write BL";
    if (color >= 0 && !WriteSettingsDword("TC", static_cast<DWORD>(color)))
      return testing::AssertionFailure() << "cannot write TC";
    plugin = LoadPlugin();
    DeleteSettingsKey();
    if (plugin.module == nullptr) return testing::AssertionFailure() << "cannot load " << pluginPath;
    return testing::AssertionSuccess();
  }

  // Loads the library with no settings key: the defaults.
  testing::AssertionResult LoadDefaults() {
    UnloadPlugin(&plugin);
    DeleteSettingsKey();
    plugin = LoadPlugin();
    if (plugin.module == nullptr) return testing::AssertionFailure() << "cannot load " << pluginPath;
    return testing::AssertionSuccess();
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    return WriteScratchFile(folder, name, bytes);
  }

  // GetPicture from the file `path`; on success the blocks end up in *copy.
  int PictureFromFile(const std::string& path, DibCopy* copy, ProgressLog* log = nullptr) {
    return Picture(path.c_str(), 0, 0, copy, log);
  }

  // GetPicture from `bytes` in memory (flag 1, len their size).
  int PictureFromMemory(const Bytes& bytes, DibCopy* copy, ProgressLog* log = nullptr) {
    return Picture(reinterpret_cast<const char*>(bytes.data()), static_cast<intptr_t>(bytes.size()), 1, copy,
                   log);
  }

  int Picture(const char* buf, intptr_t len, uint32_t flag, DibCopy* copy, ProgressLog* log) {
    HLOCAL infoHandle = nullptr;
    HLOCAL bitsHandle = nullptr;
    int result =
        plugin.getPicture(buf, len, flag, &infoHandle, &bitsHandle, log != nullptr ? RecordProgress : nullptr,
                          reinterpret_cast<intptr_t>(log));
    if (result == 0) {
      EXPECT_TRUE(TakeBlocks(infoHandle, bitsHandle, copy)) << "GetPicture gave 0 without two usable blocks";
    } else {
      // After a failure the handle variables must not point at live blocks.
      EXPECT_EQ(infoHandle, nullptr);
      EXPECT_EQ(bitsHandle, nullptr);
    }
    return result;
  }

  LoadedPlugin plugin = {};
  std::string folder;
};
