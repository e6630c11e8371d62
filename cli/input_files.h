// The files a command works on: the files named, and the picture files and
// packs of every folder named (and of its sub-folders, when asked). Each is
// read once: a file found in a folder by its content is read whole in the
// same pass that looks at its head, and kept.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/picture_decoder.h"

// Called for an argument that yields nothing to work on, with the reason.
typedef void (*InputFailure)(const std::string& name, const std::string& reason);

// What a folder stands for.
enum FolderFiles { kPicturesAndPacks, kPacksOnly };

// One file to work on.
struct InputFile {
  std::string path;
  std::string relativeFolder;  // where it lies under the folder named ("" or "sub/"), kept in the output
  bool named;                  // named on the command line itself, not found in a folder
  bool held;                   // `bytes` hold the file
  std::vector<uint8_t> bytes;
  std::string failure;  // why it could not be read, once it was tried
};

// Expands `arguments` in order: a folder gives the files in it that are
// packs by their content or, for kPicturesAndPacks, have an extension the
// settings recognise, sorted by name; with `recursive` its sub-folders' too,
// each where it stands in the order of names. Anything else stays as named
// and is checked when it is read. Returns how many arguments failed
// (reported through `failure`).
int ExpandInputs(const std::vector<std::string>& arguments, FolderFiles wanted,
                 const PictureSettings& settings, bool recursive, std::vector<InputFile>* files,
                 InputFailure failure);

// The file's bytes in file->bytes, read now unless they are held or were
// tried already. False with the reason for the user.
bool ReadInput(InputFile* file, std::string* reason);

// Reads the whole regular file at `path` into *bytes. False with the reason
// for the user.
bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason);

// Whether `path` names a folder.
bool IsFolder(const std::string& path);

// Whether `name` ends in an extension the settings recognise: .pgd, and .pid
// / .psp when icons / sprites are recognised, in any case.
bool HasPictureExtension(const std::string& name, const PictureSettings& settings);

// Whether `name` ends in `ending` (an extension), in any case.
bool EndsInAnyCase(const std::string& name, const char* ending);

// `path` without the separators at its end ("out" of "out//"); a lone "/"
// stays.
std::string WithoutTrailingSeparators(std::string path);

// The last component of `path`.
std::string BaseName(const std::string& path);

// `folder` and `name` joined by one slash.
std::string JoinPath(const std::string& folder, const std::string& name);

// The folder part of `path` with its last separator ("a/b/" of "a/b/c"), or
// "" for a bare name.
std::string FolderOf(const std::string& path);
