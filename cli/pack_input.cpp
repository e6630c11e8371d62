/*
 * Answers questions about a pack given its path. The functions that read it open the file anew and
 * close it before they return, so nothing stays open between calls; a PackEntry obtained through
 * ReadPackFile is what later calls use to find the data. For picture recognition, which takes a
 * path, an entry goes through a temporary file that RecogniseEntry removes again.
 */
#include "cli/pack_input.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/input_files.h"
#include "cli/output_file.h"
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

// The result codes are those of PackFailure, but read for a single entry: kPackNotAPack here
// speaks of the packing method, not of the file.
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

// Reads up to kHeadBytes from the start of a regular file; false when it
// cannot. *got tells how many arrived, *fileSize the file's size.
bool ReadHead(const std::string& path, uint8_t* head, uint64_t* got, uint64_t* fileSize) {
  // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO, which the S_ISREG
  // test then turns away. The count stays -1 in that case, so one check below covers a failed
  // fstat, a file that is not regular and a failed pread.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  ssize_t count = -1;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) count = pread(fd, head, kHeadBytes, 0);
  close(fd);
  if (count < 0) return false;
  *got = static_cast<uint64_t>(count);
  *fileSize = static_cast<uint64_t>(info.st_size);
  return true;
}

}  // namespace

bool IsPackFile(const std::string& path) {
  uint8_t head[kHeadBytes];
  uint64_t got = 0, fileSize = 0;
  // A file shorter than the buffer fills only `got` bytes of it, and the rest is uninitialised, so
  // the count goes along with the head. An empty file is no pack.
  return ReadHead(path, head, &got, &fileSize) && got > 0 && LooksLikePack(head, got, fileSize);
}

bool StartsLikePack(const std::string& path) {
  uint8_t head[kHeadBytes];
  uint64_t got = 0, fileSize = 0;
  return ReadHead(path, head, &got, &fileSize) && StartsWithPackMagic(head, got);
}

bool ReadPackFile(const std::string& path, PackTable* table, std::string* reason) {
  // Cleared before the first return, so a caller whose file could not be opened finds an empty
  // table, not stale pointers.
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
  // On success the buffer passes to the caller, who frees it; the file can be closed at once
  // because the bytes no longer depend on it.
  const int result = ExtractPackEntry(FilePackSource(&file), entry, data, size, nullptr, nullptr);
  PlatformClose(file.file);
  if (result != kPackOk) *reason = EntryFailure(result);
  return result == kPackOk;
}

bool ExtractEntryToTempFile(const std::string& packPath, const PackEntry& entry, std::string* tempPath,
                            std::string* reason) {
  uint8_t* data = nullptr;
  uint64_t size = 0;
  if (!ReadPackEntry(packPath, entry, &data, &size, reason)) return false;
  const char* folder = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkstemp needs the six X at the end and replaces
  // them in place, so the string must be writable and holds the real name afterwards.
  std::string path = JoinPath(folder != nullptr && folder[0] != 0 ? folder : "/tmp", "dravello-entry-XXXXXX");
  int fd = mkstemp(&path[0]);
  bool written = fd >= 0;
  if (!written) {
    *reason = std::string("cannot make a temporary file: ") + strerror(errno);
  } else {
    // mkstemp has already created the file, which reserves the name; the writing goes by path, so
    // the descriptor is not needed further.
    close(fd);
    const OutputPiece piece = {data, size};
    written = WriteOutputFile(path, &piece, 1, true, reason);
    if (written) *tempPath = path;
  }
  // Reached whether or not the file was written, since the entry's bytes belong to this function.
  // *tempPath is set only on success.
  PlatformFreeBuffer(data);
  return written;
}

void RemoveTempFile(const std::string& tempPath) { unlink(tempPath.c_str()); }

int RecogniseEntry(const std::string& packPath, const PackEntry& entry, std::string* reason) {
  std::string temp;
  if (!ExtractEntryToTempFile(packPath, entry, &temp, reason)) return -1;
  // The answer is taken while the file still exists, and the file goes before the return for both
  // answers.
  const bool picture = RecognisePicture(temp);
  RemoveTempFile(temp);
  return picture ? 1 : 0;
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
