/*
 * Turns command-line arguments into a list of input files and loads their bytes. ExpandInputs
 * passes plain paths on and has ListFolderFiles walk folders, picking pictures by extension when
 * they are wanted and packs by their first bytes. A pack found that way keeps its bytes in the
 * InputFile with `held` set, so ReadInput hands them over without a second read; for other files
 * ReadInput does the reading when it is called.
 */
#include "cli/input_files.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <new>

#include "cli/file_system.h"
#include "cli/messages.h"
#include "cli/pack_entries.h"

namespace {

// Adds the picture files and packs of one folder, and with `recursive` of
// its sub-folders, in the order of their names; false with the reason when
// the folder cannot be read.
bool ListFolderFiles(const std::string& folder, const std::string& relative, FolderFiles wanted,
                     const PictureSettings& settings, bool recursive, std::vector<InputFile>* found,
                     std::string* reason) {
  std::vector<FolderEntry> entries;
  std::string message;
  if (ListFolder(folder, &entries, &message) != kFileOk) {
    *reason = CannotRead(message);
    return false;
  }
  // Names compare byte by byte, so "B.pgd" comes before "a.pgd".
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  for (const FolderEntry& entry : entries) {
    const std::string path = JoinPath(folder, entry.name);
    if (entry.kind == kPathFolder && recursive) {
      std::string ignored;
      // A sub-folder that cannot be read is passed over without a word; the reason reaches the
      // caller only for the top folder. For "sub" in the top folder, `relative` becomes "sub/".
      ListFolderFiles(path, relative + entry.name + "/", wanted, settings, true, found, &ignored);
    } else if (entry.kind == kPathRegularFile) {
      InputFile file = {path, relative, false, false, {}, {}};
      // A picture file is read when it is worked on; any other is looked at
      // here and, when it is a pack, read whole in the same pass.
      if (wanted == kPicturesAndPacks && HasPictureExtension(entry.name, settings)) {
        found->push_back(std::move(file));
      } else if (ReadWholeFileIf(path, kPackHeadBytes, IsPackHead, &file.bytes, &file.held, nullptr) ==
                     kFileOk &&
                 file.held) {
        found->push_back(std::move(file));
      }
    }
  }
  return true;
}

}  // namespace

bool ReadInput(InputFile* file, std::string* reason) {
  // A failure is kept just as the bytes are, so a file that failed is not tried again and later
  // calls give the same reason.
  if (!file->held && file->failure.empty())
    file->held = ReadInputFile(file->path, &file->bytes, &file->failure);
  *reason = file->failure;
  return file->held;
}

bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason) {
  std::string message;
  try {
    if (ReadWholeFile(path, bytes, &message) == kFileOk) return true;
  } catch (const std::bad_alloc&) {
    bytes->clear();
    *reason = kOutOfMemory;
    return false;
  }
  *reason = CannotRead(message);
  return false;
}

bool IsFolder(const std::string& path) { return IsFolderPath(path); }

bool HasPictureExtension(const std::string& name, const PictureSettings& settings) {
  // A null marks a kind that the settings turn off, and must be tested before strlen sees it.
  const char* const extensions[3] = {".pgd", settings.iconSupport ? ".pid" : nullptr,
                                     settings.spriteSupport ? ".psp" : nullptr};
  for (const char* extension : extensions) {
    // A name that is the extension alone is no picture's.
    if (extension != nullptr && name.size() > strlen(extension) && EndsInAnyCase(name, extension))
      return true;
  }
  return false;
}

bool EndsInAnyCase(const std::string& name, const char* ending) {
  const size_t length = strlen(ending);
  // The length test comes first so that the subtraction cannot wrap: "a.PGD" against ".pgd"
  // compares from 5 - 4 = 1.
  return name.size() >= length && strcasecmp(name.c_str() + name.size() - length, ending) == 0;
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

// "pics/in/" gives "in". For "/" the result is empty, since trimming leaves that one separator and
// nothing follows it.
std::string BaseName(const std::string& path) {
  const std::string trimmed = WithoutTrailingSeparators(path);
  size_t slash = LastPathSeparator(trimmed);
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (IsPathSeparator(folder.back())) return folder + name;
  return folder + "/" + name;
}

// The separator stays: "in/a.pgd" gives "in/", and a bare "a.pgd" gives an empty string.
std::string FolderOf(const std::string& path) {
  const size_t slash = LastPathSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int ExpandInputs(const std::vector<std::string>& arguments, FolderFiles wanted,
                 const PictureSettings& settings, bool recursive, std::vector<InputFile>* files,
                 InputFailure failure) {
  int failed = 0;
  for (const std::string& argument : arguments) {
    if (!IsFolder(argument)) {
      // Whether the path exists is not asked here; a missing file fails later, when ReadInput
      // opens it.
      files->push_back({argument, "", true, false, {}, {}});
      continue;
    }
    // Gathered for each argument apart, so that a folder with nothing in it is reported even when
    // other arguments gave files.
    std::vector<InputFile> found;
    std::string reason;
    if (!ListFolderFiles(argument, "", wanted, settings, recursive, &found, &reason)) {
      failure(argument, reason);
      ++failed;
    } else if (found.empty()) {
      failure(argument, FolderHoldsNothing(wanted == kPacksOnly, recursive));
      ++failed;
    } else {
      // Moved, because a pack's entry already carries the whole file's bytes.
      for (InputFile& file : found) files->push_back(std::move(file));
    }
  }
  return failed;
}
