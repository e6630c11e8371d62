/*
 * Provides what the unit tests share: temporary files, exactly sized buffers, a fixture that
 * checks for leaks, and wrappers that call GetPicture and record its progress. Two global
 * environments, registered during static initialisation, choose the row path before the first test
 * and remove the temporary folder after the last. PluginTest::SetUp clears settings, injected
 * failures and recorded progress, then notes the live allocations; TearDown compares against that
 * count, so a test must call Delivered::Free on each picture it receives.
 */
#include "tests/unit/test_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "formats/row_conversion.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "settings/plugin_settings.h"

namespace {

std::string tempFolder;
std::vector<std::string> tempFiles;

// Creates the folder on first use. If that fails, the failure is recorded and tempFolder stays
// empty, so the next call tries again.
const std::string& TempFolder() {
  if (tempFolder.empty()) {
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/dravello-unit-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable copy that ends in a null byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
      return tempFolder;
    }
    tempFolder = name.data();
  }
  return tempFolder;
}

// Removes the temporary folder when the test program ends.
class TempFolderCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    if (tempFolder.empty()) return;
    // The files go first because rmdir removes only an empty folder. A name written twice is
    // listed twice; its second unlink fails and is ignored.
    for (const std::string& path : tempFiles) unlink(path.c_str());
    if (rmdir(tempFolder.c_str()) != 0) fprintf(stderr, "could not remove %s\n", tempFolder.c_str());
    tempFiles.clear();
    tempFolder.clear();
  }
};

::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new TempFolderCleanup);

// DRAVELLO_TEST_ROWS=table, sse2 or avx2 runs every test through that row
// path; on a processor that lacks it the whole program is skipped.
class RowPathChoice : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* wanted = getenv("DRAVELLO_TEST_ROWS");
    if (wanted == nullptr || wanted[0] == '\0') return;
    for (int path = kTableRows; path < kRowPathCount; ++path) {
      const RowPath rowPath = static_cast<RowPath>(path);
      if (strcmp(wanted, RowPathName(rowPath)) != 0) continue;
      if (!UseRowPath(rowPath))
        GTEST_SKIP() << wanted << " rows: this processor lacks them, every test skipped";
      // A match ends the search here, so FAIL is reached only by a name that fits no path.
      return;
    }
    FAIL() << "DRAVELLO_TEST_ROWS names no row path: " << wanted;
  }
};

::testing::Environment* const rowPathChoice = ::testing::AddGlobalTestEnvironment(new RowPathChoice);

}  // namespace

// Creates the folder if needed but not the file, and does not list the path for removal.
std::string TempPath(const std::string& name) { return TempFolder() + "/" + name; }

std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
  std::string path = TempPath(name);
  // Listed before the file is opened, so a partly written file is removed too.
  tempFiles.push_back(path);
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot write " << path;
    return path;
  }
  // An empty input skips fwrite and leaves an empty file.
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    ADD_FAILURE() << "short write to " << path;
  }
  fclose(file);
  return path;
}

// truncate extends the file with zeros that need no writing, as from a 20-byte header to
// 402,542,615 bytes. A size below that of head would cut it short.
std::string WriteSparseFile(const std::string& name, const Bytes& head, uint64_t size) {
  std::string path = WriteTempFile(name, head);
  if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) ADD_FAILURE() << "cannot size " << path;
  return path;
}

// Copies the first count bytes, or pads with zeros when there are fewer: 5 bytes with count 8 end
// in three zeros. The exact heap size lets a memory checker notice a read past the end.
std::unique_ptr<uint8_t[]> ExactCopy(const Bytes& bytes, size_t count) {
  // At least one byte, so that a zero-length input still has an address.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[count == 0 ? 1 : count]());
  const size_t present = count < bytes.size() ? count : bytes.size();
  if (present > 0) memcpy(copy.get(), bytes.data(), present);
  return copy;
}

void PluginTest::SetUp() {
  ResetPluginSettings();
  PlatformFailAllocationsAfter(-1);
  PlatformFailOpensAfter(-1);
  ResetProgress();
  // Taken last, so that anything the resets above release or allocate is not counted against the
  // test.
  allocationsBefore_ = PlatformLiveAllocations();
}

void PluginTest::TearDown() {
  PlatformFailAllocationsAfter(-1);
  PlatformFailOpensAfter(-1);
  EXPECT_EQ(PlatformLiveAllocations(), allocationsBefore_) << "blocks or buffers left allocated";
  EXPECT_EQ(PlatformOpenFiles(), 0) << "files left open";
}

void Delivered::Free() {
  PlatformFreeBlock(info);
  PlatformFreeBlock(bits);
  info = nullptr;
  bits = nullptr;
}

std::vector<ProgressCall> progressCalls;
int stopAtCall = 0;

int DRAVELLO_CALL RecordProgress(int num, int denom, intptr_t userData) {
  progressCalls.push_back(ProgressCall{num, denom, userData});
  // The call is recorded first, so stopAtCall counts from 1: with 3, the third call returns 1 and
  // the others 0. A value of 0 never asks to stop.
  return stopAtCall != 0 && static_cast<int>(progressCalls.size()) == stopAtCall ? 1 : 0;
}

void ResetProgress() {
  progressCalls.clear();
  stopAtCall = 0;
}

// The handles are returned as GetPicture left them, also on failure; on success the caller owns
// both blocks and must free them.
Delivered GetPictureFromFile(const std::string& path, ProgressProc progress, intptr_t userData, uint32_t flag,
                             intptr_t len) {
  Delivered out;
  out.result = GetPicture(path.c_str(), len, flag, &out.info, &out.bits, progress, userData);
  return out;
}

Delivered GetPictureFromMemory(const uint8_t* bytes, intptr_t len, ProgressProc progress, intptr_t userData,
                               uint32_t flag) {
  Delivered out;
  out.result =
      GetPicture(reinterpret_cast<const char*>(bytes), len, flag, &out.info, &out.bits, progress, userData);
  return out;
}

// Puts the value together from single bytes, lowest first, so neither alignment nor the byte order
// of the machine matters: 28 00 00 00 in hex reads as 40. The casts keep the top byte from being
// shifted into the sign of an int.
uint32_t InfoField32(const Delivered& picture, int offset) {
  const uint8_t* p = picture.InfoBytes() + offset;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t InfoField16(const Delivered& picture, int offset) {
  const uint8_t* p = picture.InfoBytes() + offset;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
