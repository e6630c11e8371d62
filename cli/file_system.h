// Files, folders and the console as the converter reaches them, the same on
// every system it runs on. Paths and texts are UTF-8 throughout; the
// Windows side turns them into UTF-16 for the system's wide calls, so that
// names outside the ANSI code page work. Folder separators: '/' everywhere,
// and '\' as well on Windows.
//
// Failures come back as a FileResult and, where a message is asked for, the
// system's own words for the cause ("No such file or directory"), worded
// alike on both systems so that the program says the same things.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum FileResult {
  kFileOk = 0,
  kFileNotFound,    // nothing of that name, or a folder on the way is missing
  kFileExists,      // an exclusive write found a file already there
  kFileNotRegular,  // a folder, a device or a pipe where a file was expected
  kFileTooLarge,    // more bytes than this process can hold
  kFileRefused,     // the place takes no files: no permission, read-only, or full
  kFileFailed,      // anything else; the message says what
};

// Reads all of the regular file at `path` into *bytes. A file that gets
// shorter while it is read fails ("it changed while it was read").
FileResult ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* message);

// Whether a file is wanted, told from its first `headSize` bytes and its
// size.
typedef bool (*WantedFile)(const uint8_t* head, uint64_t headSize, uint64_t fileSize);

// Reads the regular file at `path` in one pass, the whole of it when its
// first `headLimit` bytes (all of it, when it is shorter) and its size pass
// `wanted`; *taken tells whether they did, and *bytes is empty when not.
FileResult ReadWholeFileIf(const std::string& path, uint64_t headLimit, WantedFile wanted,
                           std::vector<uint8_t>* bytes, bool* taken, std::string* message);

// One run of bytes of a file, written in order with the others.
struct FilePiece {
  const uint8_t* data;
  uint64_t size;
};

// Writes the `count` pieces one after another as the file at `path`. With
// `replace` an existing file is replaced; without it the file must not exist
// yet (kFileExists, nothing touched). A write that fails part-way removes
// the file it was writing.
FileResult WriteWholeFile(const std::string& path, const FilePiece* pieces, int count, bool replace,
                          std::string* message);

// Removes the file at `path`; false when it could not be removed.
bool RemoveFile(const std::string& path);

enum PathKind { kPathMissing, kPathRegularFile, kPathFolder, kPathOther };

// Whether `c` separates folders in a path: '/', and on Windows '\' too.
bool IsPathSeparator(char c);
// Where the last separator of `path` is, or std::string::npos.
size_t LastPathSeparator(const std::string& path);

// What `path` names, following symbolic links.
PathKind KindOfPath(const std::string& path);
// Whether anything at all is at `path`, a dangling symbolic link included.
bool PathExists(const std::string& path);
inline bool IsFolderPath(const std::string& path) { return KindOfPath(path) == kPathFolder; }
inline bool IsRegularFilePath(const std::string& path) { return KindOfPath(path) == kPathRegularFile; }

struct FolderEntry {
  std::string name;  // the entry's name alone, never "." or ".."
  PathKind kind;     // following symbolic links
};

// The entries of the folder at `folder`, in the order the system gives
// them (callers sort).
FileResult ListFolder(const std::string& folder, std::vector<FolderEntry>* entries, std::string* message);

// Makes the folder at `path` and every missing folder above it, as
// `mkdir -p` does. kFileOk when it is there afterwards. When something
// that is not a folder stands in the way, kFileExists with "File exists"
// for `path` itself and "Not a directory" for a folder above it.
FileResult MakeFolders(const std::string& path, std::string* message);

// Whether stderr is a terminal (a console window on Windows), and its width
// in columns (0 when it cannot be told).
bool StderrIsTerminal();
int StderrColumns();

// Writes UTF-8 text to stdout or stderr at once, unbuffered, so that the
// two streams keep the order of the calls. On a Windows console the text is
// shown as Unicode; everywhere else, and into pipes and files, the UTF-8
// bytes go out as they are.
void WriteStdout(const std::string& text);
void WriteStderr(const std::string& text);
