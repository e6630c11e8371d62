// The converter's files and console on POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/file_system.h"

namespace {

// The largest single read or write: some systems refuse larger counts.
const uint64_t kLargestTransfer = 1u << 30;

FileResult ResultOfErrno(int error, std::string* message) {
  if (message != nullptr) *message = strerror(error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case EEXIST:
      return kFileExists;
    case ENOMEM:
    case EFBIG:
      return kFileTooLarge;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
      return kFileRefused;
    default:
      return kFileFailed;
  }
}

// Opens a regular file for reading. Without blocking, so that a named pipe
// is refused instead of waiting for a writer. -1 with the result set.
int OpenRegular(const std::string& path, uint64_t* size, FileResult* result, std::string* message) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *result = ResultOfErrno(errno, message);
    return -1;
  }
  struct stat info;
  // Asking the open descriptor and not the path makes sure that the file checked is the file read,
  // even if the path is replaced meanwhile.
  if (fstat(fd, &info) != 0) {
    *result = ResultOfErrno(errno, message);
    // Closed only after errno has become a result, since close can change errno.
    close(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    *result = kFileNotRegular;
    if (message != nullptr) *message = "not a regular file";
    close(fd);
    return -1;
  }
  *size = static_cast<uint64_t>(info.st_size);
  *result = kFileOk;
  return fd;
}

// Reads bytes `from` to `to` of the file into *bytes, which grows to `to`;
// false with errno set (0 when the file ended early).
bool ReadRange(int fd, uint64_t from, uint64_t to, std::vector<uint8_t>* bytes) {
  // Growing keeps the bytes before `from`: for a 100-byte file with a 16-byte head, the calls
  // cover 0 to 16 and then 16 to 100 of the same vector.
  bytes->resize(static_cast<size_t>(to));
  uint64_t done = from;
  while (done < to) {
    uint64_t chunk = to - done;
    if (chunk > kLargestTransfer) chunk = kLargestTransfer;
    const ssize_t got = pread(fd, bytes->data() + done, static_cast<size_t>(chunk), static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      errno = 0;  // the file is shorter now than it was
      return false;
    }
    done += static_cast<uint64_t>(got);
  }
  return true;
}

// Whether `size` bytes can be read into one block of this process.
bool FitsInMemory(uint64_t size, const std::vector<uint8_t>& bytes) {
  // Both limits are checked before ReadRange casts the size to size_t. Where size_t has 32 bits,
  // that cast would cut 5 GiB to 1 GiB; here it is refused.
  return size <= static_cast<uint64_t>(bytes.max_size()) && size <= static_cast<uint64_t>(SIZE_MAX / 2);
}

// The file whole, or with `wanted` its head first and the rest only when
// the head passes.
FileResult ReadStart(const std::string& path, uint64_t headLimit, WantedFile wanted,
                     std::vector<uint8_t>* bytes, bool* taken, std::string* message) {
  bytes->clear();
  if (taken != nullptr) *taken = false;
  FileResult result;
  uint64_t size = 0;
  const int fd = OpenRegular(path, &size, &result, message);
  if (fd < 0) return result;
  bool read = true;
  bool whole = true;
  if (wanted != nullptr) {
    const uint64_t head = headLimit > size ? size : headLimit;
    read = ReadRange(fd, 0, head, bytes);
    // A failed head read also makes `whole` false, which skips the size check and the second read
    // and leaves errno as it was for the code below.
    whole = read && wanted(bytes->data(), head, size);
  }
  // Comes after the head test, so that a huge file that `wanted` turns down is passed over and not
  // reported as too large.
  if (whole && !FitsInMemory(size, *bytes)) {
    close(fd);
    bytes->clear();
    if (message != nullptr) *message = "too large to read into memory";
    return kFileTooLarge;
  }
  // Starts at bytes->size(), which is 0 without `wanted` and the head's length with it.
  if (whole) read = ReadRange(fd, bytes->size(), size, bytes);
  // A file turned down by `wanted` also ends as kFileOk, with no bytes; *taken tells it apart.
  if (read) {
    result = kFileOk;
  } else if (errno == 0) {
    result = kFileFailed;
    if (message != nullptr) *message = "it changed while it was read";
  } else {
    result = ResultOfErrno(errno, message);
  }
  close(fd);
  if (result != kFileOk || !whole) bytes->clear();
  if (taken != nullptr) *taken = result == kFileOk && whole;
  return result;
}

bool WriteAll(int fd, const uint8_t* data, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    uint64_t chunk = size - done;
    if (chunk > kLargestTransfer) chunk = kLargestTransfer;
    const ssize_t wrote = write(fd, data + done, static_cast<size_t>(chunk));
    if (wrote < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so one is supplied for the caller to report.
    if (wrote == 0) errno = EIO;
    if (wrote <= 0) return false;
    done += static_cast<uint64_t>(wrote);
  }
  return true;
}

PathKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return kPathRegularFile;
  if (S_ISDIR(mode)) return kPathFolder;
  return kPathOther;
}

}  // namespace

FileResult ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* message) {
  return ReadStart(path, 0, nullptr, bytes, nullptr, message);
}

FileResult ReadWholeFileIf(const std::string& path, uint64_t headLimit, WantedFile wanted,
                           std::vector<uint8_t>* bytes, bool* taken, std::string* message) {
  return ReadStart(path, headLimit, wanted, bytes, taken, message);
}

FileResult WriteWholeFile(const std::string& path, const FilePiece* pieces, int count, bool replace,
                          std::string* message) {
  // Without `replace`, O_EXCL makes open fail with EEXIST when the name is taken, so the check and
  // the creation are one step.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  const int fd = open(path.c_str(), flags, 0666);
  // Returns before the unlink below, so a file that could not be opened stays in place.
  if (fd < 0) return ResultOfErrno(errno, message);
  bool written = true;
  for (int i = 0; i < count && written; ++i) written = WriteAll(fd, pieces[i].data, pieces[i].size);
  // Saved at once, since close and unlink can both change errno. The loop stops at the first
  // failed piece, so errno is still that piece's.
  int writeError = written ? 0 : errno;
  // Some file systems report a failed write only on close, so its result counts too.
  if (close(fd) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (written) return kFileOk;
  unlink(path.c_str());
  return ResultOfErrno(writeError, message);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool IsPathSeparator(char c) { return c == '/'; }

size_t LastPathSeparator(const std::string& path) { return path.rfind('/'); }

// stat follows links: a link to a folder is a folder, and a link to nothing is kPathMissing
// although PathExists, through lstat, finds it.
PathKind KindOfPath(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return kPathMissing;
  return KindOfMode(info.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

FileResult ListFolder(const std::string& folder, std::vector<FolderEntry>* entries, std::string* message) {
  entries->clear();
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return ResultOfErrno(errno, message);
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (struct dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    // Both are folders, so a recursive walk over the entries would never end if they were listed.
    if (name == "." || name == "..") continue;
    entries->push_back({name, KindOfPath(prefix + name)});
  }
  closedir(directory);
  return kFileOk;
}

FileResult MakeFolders(const std::string& path, std::string* message) {
  // Each folder on the way, from the top: "a", "a/b", "a/b/c".
  size_t end = 0;
  while (end < path.size()) {
    // Searching from end + 1 steps over the separator found last: "/a/b" gives "/a", then "/a/b";
    // "a//b" gives "a", then "a/", which is skipped, then "a//b".
    end = path.find('/', end + 1);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(0, end);
    if (part.empty() || part.back() == '/') continue;  // the root, or "//"
    const PathKind kind = KindOfPath(part);
    if (kind == kPathFolder) continue;
    // A link to nothing is missing to KindOfPath, but its name is taken and mkdir would fail on
    // it.
    if (kind != kPathMissing || PathExists(part)) {
      // With a file at "a/b", the path "a/b/" has only separators left and gets the words of
      // EEXIST, while "a/b/c" gets those of ENOTDIR.
      const bool last = path.find_first_not_of('/', end) == std::string::npos;
      if (message != nullptr) *message = last ? strerror(EEXIST) : strerror(ENOTDIR);
      return kFileExists;
    }
    // Another process may make the folder between the check and mkdir; that counts as success.
    if (mkdir(part.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolderPath(part))) {
      return ResultOfErrno(errno, message);
    }
  }
  // An empty path makes no part above and is judged only here.
  if (!IsFolderPath(path)) return ResultOfErrno(ENOENT, message);
  return kFileOk;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

// 0 stands for an unknown width, as when stderr is not a terminal.
int StderrColumns() {
  struct winsize size;
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void WriteStdout(const std::string& text) {
  WriteAll(STDOUT_FILENO, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void WriteStderr(const std::string& text) {
  WriteAll(STDERR_FILENO, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
