#include "cli/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const uint8_t* data, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    uint64_t chunk = size - done;
    if (chunk > (1u << 30)) chunk = 1u << 30;
    ssize_t wrote = write(fd, data + done, static_cast<size_t>(chunk));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote == 0) errno = EIO;
    if (wrote <= 0) return false;
    done += static_cast<uint64_t>(wrote);
  }
  return true;
}

}  // namespace

bool WriteOutputFile(const std::string& path, const OutputPiece* pieces, int count, bool replace,
                     std::string* reason) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      *reason = path + " already exists (use --force to replace it)";
    } else {
      *reason = "cannot write " + path + ": " + strerror(errno);
    }
    return false;
  }
  bool written = true;
  for (int i = 0; i < count && written; ++i) written = WriteAll(fd, pieces[i].data, pieces[i].size);
  int writeError = written ? 0 : errno;
  if (close(fd) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (!written) {
    unlink(path.c_str());
    *reason = "cannot write " + path + ": " + strerror(writeError);
  }
  return written;
}
