#include "cli/input_files.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

#include "cli/pack_input.h"
#include "host/plugin_api.h"

namespace {

const int kFilterBufferSize = 64;

// Lists the picture files and packs of one folder; false with the reason
// when it cannot be read.
bool ListFolder(const std::string& folder, FolderFiles wanted, std::vector<std::string>* found,
                std::string* reason) {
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
    if ((wanted == kPicturesAndPacks && HasPictureExtension(name)) || IsPackFile(path)) names.push_back(name);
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

bool HasPictureExtension(const std::string& name) {
  // The plug-in's own filter, e.g. "*.PGD;*.PID;", follows the settings.
  char filter[kFilterBufferSize];
  int length = GetPluginInfo(2, filter, sizeof filter);
  std::string patterns(filter, length > 0 ? static_cast<size_t>(length) : 0);
  size_t start = 0;
  while (start < patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(start, end - start);
    start = end + 1;
    if (pattern.size() < 2 || pattern[0] != '*') continue;
    const std::string suffix = pattern.substr(1);  // ".PGD"
    if (name.size() > suffix.size() &&
        strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) == 0) {
      return true;
    }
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
                 std::vector<std::string>* files, InputFailure failure) {
  int failed = 0;
  for (const std::string& argument : arguments) {
    if (!IsFolder(argument)) {
      files->push_back(argument);
      continue;
    }
    std::vector<std::string> found;
    std::string reason;
    if (!ListFolder(argument, wanted, &found, &reason)) {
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
