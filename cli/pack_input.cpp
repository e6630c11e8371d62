#include "cli/pack_input.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/decode_picture.h"
#include "cli/input_files.h"
#include "platform/platform.h"

namespace {

// What a host hands over to tell a pack, and what IsPackFile reads.
const int kHeadBytes = 2048;

std::string PackFailure(int result) {
  switch (result) {
    case kPackNotAPack:
      return "not a pack";
    case kPackBroken:
      return "broken pack: its entry table does not fit the file";
    case kPackOutOfMemory:
      return "too large: out of memory";
    default:
      return "cannot be read";
  }
}

std::string EntryFailure(int result) {
  switch (result) {
    case kPackNotAPack:
      return "packed with a method this program does not know";
    case kPackBroken:
      return "broken data in the pack";
    case kPackOutOfMemory:
      return "too large: out of memory";
    default:
      return "cannot be read from the pack";
  }
}

}  // namespace

bool IsPackFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  uint8_t head[kHeadBytes];
  ssize_t got = -1;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) got = pread(fd, head, sizeof head, 0);
  close(fd);
  return got > 0 && LooksLikePack(head, static_cast<uint64_t>(got), static_cast<uint64_t>(info.st_size));
}

bool ReadPackFile(const std::string& path, PackTable* table, std::string* reason) {
  memset(table, 0, sizeof *table);
  if (CannotBeRead(path, reason)) return false;
  PackFile file = {PlatformOpenRead(AnsiPath(path.c_str())), 0};
  if (file.file == kNoFile) {
    *reason = std::string("cannot be read: ") + strerror(errno);
    return false;
  }
  const int result = ReadPackTable(FilePackSource(&file), table);
  PlatformClose(file.file);
  if (result != kPackOk) *reason = PackFailure(result);
  return result == kPackOk;
}

bool ReadPackEntry(const std::string& path, const PackEntry& entry, uint8_t** data, uint64_t* size,
                   std::string* reason) {
  *data = nullptr;
  *size = 0;
  PackFile file = {PlatformOpenRead(AnsiPath(path.c_str())), 0};
  if (file.file == kNoFile) {
    *reason = std::string("cannot be read: ") + strerror(errno);
    return false;
  }
  const int result = ExtractPackEntry(FilePackSource(&file), entry, data, size, nullptr, nullptr);
  PlatformClose(file.file);
  if (result != kPackOk) *reason = EntryFailure(result);
  return result == kPackOk;
}

std::string SafeFileName(const PackEntry& entry) {
  char safe[kSafeNameBytes];
  SafeEntryName(entry.name, safe);
  return safe;
}

std::string EntryShownName(const std::string& packPath, const PackEntry& entry) {
  return packPath + "/" + SafeFileName(entry);
}

const char* PackKindName(PackKind kind) {
  switch (kind) {
    case PackFpk:
      return "FPK";
    case PackPar:
      return "PAR";
    case PackPva:
      break;
  }
  return "PVA";
}
