// The files a command works on: the files named, and the picture files and
// packs of every folder named.
#pragma once

#include <string>
#include <vector>

#include "formats/picture_decoder.h"

// Called for an argument that yields nothing to work on, with the reason.
typedef void (*InputFailure)(const std::string& name, const std::string& reason);

// What a folder stands for.
enum FolderFiles { kPicturesAndPacks, kPacksOnly };

// Expands `arguments` in order: a folder gives the files in it (not in its
// subfolders) that are packs by their content or, for kPicturesAndPacks,
// have an extension the current settings recognise, sorted by name;
// anything else stays as named and is checked when it is opened. Returns how
// many arguments failed (reported through `failure`).
int ExpandInputs(const std::vector<std::string>& arguments, FolderFiles wanted,
                 const PictureSettings& settings, std::vector<std::string>* files, InputFailure failure);

// Whether `path` names a folder.
bool IsFolder(const std::string& path);

// Whether `name` ends in an extension the settings recognise: .pgd, and .pid
// / .psp when icons / sprites are recognised, in any case.
bool HasPictureExtension(const std::string& name, const PictureSettings& settings);

// The last component of `path`.
std::string BaseName(const std::string& path);

// `folder` and `name` joined by one slash.
std::string JoinPath(const std::string& folder, const std::string& name);
