/*
 * Reads a file in one go: the open descriptor is checked for type and size, the buffer is sized
 * once, and read is repeated until it is full.
 */
#include "cli/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

bool ReadWholeFile(const std::string& path, uint64_t mostBytes, std::vector<uint8_t>* bytes,
                   std::string* reason) {
  bytes->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *reason = errno == ENOENT ? "no such file" : std::string("cannot be read: ") + strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *reason = S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
    close(fd);
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  // Checked before the resize, so the limit also bounds the memory taken.
  if (size > mostBytes) {
    *reason = "is larger than " + std::to_string(mostBytes) + " bytes";
    close(fd);
    return false;
  }
  bytes->resize(static_cast<size_t>(size));
  uint64_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, bytes->data() + done, static_cast<size_t>(size - done));
    // A signal before any byte arrived is no failure; the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before the size fstat gave: it shrank meanwhile.
    if (got <= 0) {
      *reason = got == 0 ? std::string("changed while it was read")
                         : std::string("cannot be read: ") + strerror(errno);
      close(fd);
      bytes->clear();
      return false;
    }
    done += static_cast<uint64_t>(got);
  }
  close(fd);
  return true;
}
