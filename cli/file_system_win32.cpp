// The converter's files and console on Windows, through the wide (UTF-16)
// calls: the program's UTF-8 paths are converted at this border only.
#include <windows.h>

#include "cli/file_system.h"
#include "cli/utf16_text.h"

namespace {

// ReadFile and WriteFile take 32-bit counts.
const uint64_t kLargestTransfer = 1u << 30;

// The system's error in the words the POSIX build uses, so that both
// programs print the same messages.
FileResult ResultOfError(DWORD error, std::string* message) {
  FileResult result = kFileFailed;
  const char* words = nullptr;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      result = kFileNotFound;
      words = "No such file or directory";
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      result = kFileExists;
      words = "File exists";
      break;
    case ERROR_ACCESS_DENIED:
      result = kFileRefused;
      words = "Permission denied";
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      words = "Permission denied";
      break;
    case ERROR_WRITE_PROTECT:
      result = kFileRefused;
      words = "Read-only file system";
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      result = kFileRefused;
      words = "No space left on device";
      break;
    case ERROR_DIRECTORY:
      words = "Not a directory";
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      result = kFileTooLarge;
      words = "Cannot allocate memory";
      break;
    default:
      break;
  }
  if (message != nullptr) {
    *message = words != nullptr ? words : "Windows error " + std::to_string(error);
  }
  return result;
}

FileResult ResultOfLastError(std::string* message) { return ResultOfError(GetLastError(), message); }

PathKind KindOfAttributes(DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return kPathMissing;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kPathFolder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return kPathOther;
  return kPathRegularFile;
}

// Opens a regular file for reading; INVALID_HANDLE_VALUE with the result set.
HANDLE OpenRegular(const std::string& path, uint64_t* size, FileResult* result, std::string* message) {
  const std::wstring wide = WideFromUtf8(path);
  // A folder does not open as a file; it is told apart from a denied file.
  if (KindOfAttributes(GetFileAttributesW(wide.c_str())) == kPathFolder) {
    *result = kFileNotRegular;
    if (message != nullptr) *message = "not a regular file";
    return INVALID_HANDLE_VALUE;
  }
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *result = ResultOfLastError(message);
    return file;
  }
  LARGE_INTEGER length;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &length) || length.QuadPart < 0) {
    *result = kFileNotRegular;
    if (message != nullptr) *message = "not a regular file";
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  *size = static_cast<uint64_t>(length.QuadPart);
  *result = kFileOk;
  return file;
}

// Reads on from byte bytes->size() to byte `to`, where the file is.
FileResult ReadOn(HANDLE file, uint64_t to, std::vector<uint8_t>* bytes, std::string* message) {
  uint64_t done = bytes->size();
  bytes->resize(static_cast<size_t>(to));
  while (done < to) {
    uint64_t chunk = to - done;
    if (chunk > kLargestTransfer) chunk = kLargestTransfer;
    DWORD got = 0;
    if (!ReadFile(file, bytes->data() + done, static_cast<DWORD>(chunk), &got, nullptr))
      return ResultOfLastError(message);
    if (got == 0) {  // the file is shorter now than it was
      if (message != nullptr) *message = "it changed while it was read";
      return kFileFailed;
    }
    done += got;
  }
  return kFileOk;
}

// Whether `size` bytes can be read into one block of this process.
bool FitsInMemory(uint64_t size, const std::vector<uint8_t>& bytes) {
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
  HANDLE file = OpenRegular(path, &size, &result, message);
  if (file == INVALID_HANDLE_VALUE) return result;
  result = kFileOk;
  bool whole = true;
  if (wanted != nullptr) {
    const uint64_t head = headLimit > size ? size : headLimit;
    result = ReadOn(file, head, bytes, message);
    whole = result == kFileOk && wanted(bytes->data(), head, size);
  }
  if (whole && !FitsInMemory(size, *bytes)) {
    CloseHandle(file);
    bytes->clear();
    if (message != nullptr) *message = "too large to read into memory";
    return kFileTooLarge;
  }
  if (whole) result = ReadOn(file, size, bytes, message);
  CloseHandle(file);
  if (result != kFileOk || !whole) bytes->clear();
  if (taken != nullptr) *taken = result == kFileOk && whole;
  return result;
}

bool WriteAll(HANDLE file, const uint8_t* data, uint64_t size) {
  uint64_t done = 0;
  while (done < size) {
    uint64_t chunk = size - done;
    if (chunk > kLargestTransfer) chunk = kLargestTransfer;
    DWORD wrote = 0;
    if (!WriteFile(file, data + done, static_cast<DWORD>(chunk), &wrote, nullptr)) return false;
    if (wrote == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += wrote;
  }
  return true;
}

// Where the folders that may be made begin: after "C:", "C:\", "\", or
// "\\server\share\" at the start of `path`.
size_t RootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.size() > 2 && IsPathSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    size_t at = 2;
    for (int part = 0; part < 2 && at < path.size(); ++part) {
      while (at < path.size() && !IsPathSeparator(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  }
  return !path.empty() && IsPathSeparator(path[0]) ? 1 : 0;
}

// Text for a console, written as UTF-16 so that every character shows; the
// code page the console is set to plays no part.
void WriteToConsole(HANDLE console, const std::string& text) {
  const std::wstring wide = WideFromUtf8(text);
  size_t done = 0;
  while (done < wide.size()) {
    size_t chunk = wide.size() - done;
    if (chunk > 8192) chunk = 8192;
    DWORD wrote = 0;
    if (!WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(chunk), &wrote, nullptr) ||
        wrote == 0) {
      return;
    }
    done += wrote;
  }
}

void WriteText(DWORD which, const std::string& text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteToConsole(handle, text);
  } else {
    WriteAll(handle, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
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
  const std::wstring wide = WideFromUtf8(path);
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, replace ? CREATE_ALWAYS : CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ResultOfLastError(message);
  bool written = true;
  for (int i = 0; i < count && written; ++i) written = WriteAll(file, pieces[i].data, pieces[i].size);
  DWORD writeError = written ? 0 : GetLastError();
  if (!CloseHandle(file) && written) {
    written = false;
    writeError = GetLastError();
  }
  if (written) return kFileOk;
  DeleteFileW(wide.c_str());
  return ResultOfError(writeError, message);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(WideFromUtf8(path).c_str()) != 0; }

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

size_t LastPathSeparator(const std::string& path) { return path.find_last_of("/\\"); }

PathKind KindOfPath(const std::string& path) {
  return KindOfAttributes(GetFileAttributesW(WideFromUtf8(path).c_str()));
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

FileResult ListFolder(const std::string& folder, std::vector<FolderEntry>* entries, std::string* message) {
  entries->clear();
  const std::string prefix = folder.empty() || IsPathSeparator(folder.back()) ? folder : folder + "/";
  const std::wstring pattern = WideFromUtf8(prefix + "*");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // Only a drive's root can lack even "." and "..".
    if (GetLastError() == ERROR_FILE_NOT_FOUND && IsFolderPath(folder)) return kFileOk;
    if (GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_PATH_NOT_FOUND);
    return ResultOfLastError(message);
  }
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name == "." || name == "..") continue;
    // A link's own attributes say nothing of what it leads to.
    const PathKind kind = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                              ? KindOfPath(prefix + name)
                              : KindOfAttributes(found.dwFileAttributes);
    entries->push_back({name, kind});
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) return ResultOfError(error, message);
  return kFileOk;
}

FileResult MakeFolders(const std::string& path, std::string* message) {
  // Each folder on the way, from the top: "a", "a/b", "a/b/c".
  size_t end = RootLength(path);
  while (end < path.size()) {
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string part = path.substr(0, end);
    ++end;
    if (part.empty() || IsPathSeparator(part.back())) continue;  // "a//b"
    const PathKind kind = KindOfPath(part);
    if (kind == kPathFolder) continue;
    if (kind != kPathMissing) {
      bool last = true;
      for (size_t at = end; at < path.size(); ++at) last = last && IsPathSeparator(path[at]);
      return ResultOfError(last ? ERROR_ALREADY_EXISTS : ERROR_DIRECTORY, message);
    }
    if (!CreateDirectoryW(WideFromUtf8(part).c_str(), nullptr)) {
      const DWORD error = GetLastError();
      if (!(error == ERROR_ALREADY_EXISTS && IsFolderPath(part))) return ResultOfError(error, message);
    }
  }
  if (!IsFolderPath(path)) return ResultOfError(ERROR_PATH_NOT_FOUND, message);
  return kFileOk;
}

bool StderrIsTerminal() {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  // The progress bar clears its line with an escape sequence, which consoles
  // since Windows 10 follow once asked to; older ones show it as it is.
  const DWORD kVirtualTerminal = 0x0004;  // ENABLE_VIRTUAL_TERMINAL_PROCESSING
  if (!(mode & kVirtualTerminal)) SetConsoleMode(handle, mode | kVirtualTerminal);
  return true;
}

int StderrColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

void WriteStdout(const std::string& text) { WriteText(STD_OUTPUT_HANDLE, text); }

void WriteStderr(const std::string& text) { WriteText(STD_ERROR_HANDLE, text); }
