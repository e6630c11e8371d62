// Shared pieces of the native unit tests: a private temporary folder for
// picture files, a fixture that restores the settings and the platform hooks
// and checks that nothing was leaked, and GetPicture calls that keep what the
// host would get back.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "host/plugin_api.h"
#include "tests/fixtures/picture_builders.h"

// Writes `bytes` to a file of this name in the test's temporary folder and
// returns its path.
std::string WriteTempFile(const std::string& name, const Bytes& bytes);
// A path in the temporary folder; the file need not exist.
std::string TempPath(const std::string& name);
// A file of `size` bytes that holds `head` at its start and zeros (a hole)
// after it, for pictures too large to write out.
std::string WriteSparseFile(const std::string& name, const Bytes& head, uint64_t size);

// A heap copy of the first `count` bytes of `bytes` (zero-padded when there
// are fewer), exactly `count` long, so that the sanitizer sees any read
// past its end.
std::unique_ptr<uint8_t[]> ExactCopy(const Bytes& bytes, size_t count);

// Default settings, every allocation and open allowed; afterwards no block,
// buffer or file may be left over.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  int allocationsBefore_ = 0;
};

// What one GetPicture call gave the host. Free() hands back the blocks of a
// successful call, as the host would.
struct Delivered {
  int result = -99;
  BlockHandle info = nullptr;
  BlockHandle bits = nullptr;

  const uint8_t* InfoBytes() const { return static_cast<const uint8_t*>(info); }
  const uint8_t* Pixels() const { return static_cast<const uint8_t*>(bits); }
  Bytes PixelBytes(uint64_t count) const { return Bytes(Pixels(), Pixels() + count); }
  void Free();
};

// Records every call of the progress callback; stops the conversion at the
// call numbered `stopAtCall` (1 is the first), never when it is 0.
struct ProgressCall {
  int num;
  int denom;
  intptr_t userData;
};
extern std::vector<ProgressCall> progressCalls;
extern int stopAtCall;
int DRAVELLO_CALL RecordProgress(int num, int denom, intptr_t userData);
void ResetProgress();

const uint32_t kFileInput = 0;
const uint32_t kMemoryInput = 1;

Delivered GetPictureFromFile(const std::string& path, ProgressProc progress = nullptr, intptr_t userData = 0,
                             uint32_t flag = kFileInput, intptr_t len = 0);
Delivered GetPictureFromMemory(const uint8_t* bytes, intptr_t len, ProgressProc progress = nullptr,
                               intptr_t userData = 0, uint32_t flag = kMemoryInput);

// Little-endian fields of the BITMAPINFO block.
uint32_t InfoField32(const Delivered& picture, int offset);
uint16_t InfoField16(const Delivered& picture, int offset);
