#include "cli/input_files.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

#include "cli/pack_entries.h"

namespace {

// Lists the picture files and packs of one folder; false with the reason
// when it cannot be read.
bool ListFolder(const std::string& folder, FolderFiles wanted, const PictureSettings& settings,
                std::vector<std::string>* found, std::string* reason) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) {
    *reason = std::string("cannot be read: ") + strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    std::string path = JoinPath(folder, name);
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if ((wanted == kPicturesAndPacks && HasPictureExtension(name, settings)) || IsPackFile(path))
      names.push_back(name);
  }
  closedir(directory);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) found->push_back(JoinPath(folder, name));
  return true;
}

}  // namespace

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HasPictureExtension(const std::string& name, const PictureSettings& settings) {
  const char* const extensions[3] = {".pgd", settings.iconSupport ? ".pid" : nullptr,
                                     settings.spriteSupport ? ".psp" : nullptr};
  for (const char* extension : extensions) {
    const size_t length = extension != nullptr ? strlen(extension) : 0;
    if (length > 0 && name.size() > length && strcasecmp(name.c_str() + name.size() - length, extension) == 0)
      return true;
  }
  return false;
}

std::string BaseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

int ExpandInputs(const std::vector<std::string>& arguments, FolderFiles wanted,
                 const PictureSettings& settings, std::vector<std::string>* files, InputFailure failure) {
  int failed = 0;
  for (const std::string& argument : arguments) {
    if (!IsFolder(argument)) {
      files->push_back(argument);
      continue;
    }
    std::vector<std::string> found;
    std::string reason;
    if (!ListFolder(argument, wanted, settings, &found, &reason)) {
      failure(argument, reason);
      ++failed;
    } else if (found.empty()) {
      failure(argument,
              wanted == kPacksOnly
                  ? "holds no packs"
                  : "holds no picture files (*.pgd; *.pid with --icons, *.psp with --sprites) or packs");
      ++failed;
    } else {
      files->insert(files->end(), found.begin(), found.end());
    }
  }
  return failed;
}
