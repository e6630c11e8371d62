#include "cli/pack_command.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/entry_names.h"
#include "cli/input_files.h"
#include "cli/output_file.h"
#include "cli/progress_bar.h"
#include "cli/whole_file.h"
#include "packs/pack_writer.h"

namespace {

// Offsets and sizes are u32 words.
const uint64_t kLargestEntry = 0xFFFFFFFFu;

struct PackInput {
  std::string path;
  std::string name;  // code page 932 bytes
  std::vector<uint8_t> data;
  PackPayload payload = {PackStored, nullptr, 0, nullptr};
};

bool EndsWith(const std::string& text, const char* ending) {
  const size_t length = strlen(ending);
  return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, ending) == 0;
}

bool SameFile(const struct stat& a, const std::string& path) {
  struct stat b;
  return stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The regular files of `folder` (not its subfolders), sorted by name, but
// never the pack being written.
bool FolderFiles(const std::string& folder, const std::string& output, std::vector<std::string>* files,
                 std::string* reason) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    *reason = "cannot be read as a folder";
    return false;
  }
  struct stat outputInfo;
  const bool outputExists = stat(output.c_str(), &outputInfo) == 0;
  std::vector<std::string> names;
  while (struct dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    const std::string path = JoinPath(folder, name);
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (outputExists && SameFile(outputInfo, path)) continue;
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) files->push_back(JoinPath(folder, name));
  if (names.empty()) {
    *reason = "holds no files to pack";
    return false;
  }
  return true;
}

PackEntryChoice ChoiceOf(PackMethodChoice method) {
  switch (method) {
    case kMethodStore:
      return kEntryStored;
    case kMethodLzss:
      return kEntryLzss;
    case kMethodZlib:
      return kEntryZlib;
    default:
      return kEntryAuto;
  }
}

// Why the entry's name cannot be written, in the user's words; empty when
// it can.
std::string NameFault(const PackInput& input, PackMethodChoice method) {
  const PackMethod asked = method == kMethodStore || (method == kMethodAuto && input.name.size() == 16)
                               ? PackStored
                           : method == kMethodZlib ? PackZlib
                                                   : PackLzss;
  const int result =
      CheckPackName(reinterpret_cast<const uint8_t*>(input.name.data()), input.name.size(), asked);
  const std::string bytes = std::to_string(input.name.size()) + " bytes in code page 932";
  switch (result) {
    case kPackWriteOk:
      return std::string();
    case kPackWriteNameTooLong:
      if (input.name.size() > LongestPackName(PackStored))
        return "the name '" + BaseName(input.path) + "' takes " + bytes +
               "; an entry name holds at most 16 (15 for a compressed entry)";
      return "the name '" + BaseName(input.path) + "' takes " + bytes +
             "; a compressed entry's name holds at most 15 (16 stored, with --method store or auto)";
    case kPackWriteNameLastByte:
      return "the name '" + BaseName(input.path) +
             "' takes 16 bytes and ends in a byte that readers take for a method; shorten it by one";
    default:
      return "the name '" + BaseName(input.path) + "' cannot be written as an entry name";
  }
}

std::string WriteFault(int result) {
  switch (result) {
    case kPackWriteOutOfMemory:
      return "out of memory";
    case kPackWriteTooLarge:
      return "the pack would be larger than the 4 GiB its offsets reach";
    default:
      return "cannot be packed (error " + std::to_string(result) + ")";
  }
}

// Reads and names every input; the first fault stops, so that no pack is
// written with an entry missing.
bool GatherInputs(const CliOptions& options, std::vector<PackInput>* inputs) {
  std::vector<std::string> files;
  for (const std::string& argument : options.inputs) {
    std::string reason;
    if (IsFolder(argument)) {
      if (!FolderFiles(argument, options.output, &files, &reason)) {
        ReportFailure(argument, reason);
        return false;
      }
    } else {
      files.push_back(argument);
    }
  }
  for (const std::string& path : files) {
    PackInput input;
    input.path = path;
    std::string reason;
    if (!NameInCodePage932(BaseName(path), &input.name)) {
      ReportFailure(path,
                    "the name '" + BaseName(path) + "' cannot be written in code page 932, the handheld's");
      return false;
    }
    const std::string fault = NameFault(input, options.packMethod);
    if (!fault.empty()) {
      ReportFailure(path, fault);
      return false;
    }
    for (const PackInput& earlier : *inputs) {
      if (earlier.name == input.name) {
        ReportFailure(path, "an entry named '" + BaseName(path) + "' is already packed from " + earlier.path);
        return false;
      }
    }
    if (!ReadWholeFile(path, kLargestEntry, &input.data, &reason)) {
      ReportFailure(path, reason);
      return false;
    }
    inputs->push_back(std::move(input));
  }
  return true;
}

int PackInputs(const CliOptions& options, PackKind kind, std::vector<PackInput>& inputs) {
  std::vector<PackWriteEntry> entries;
  for (PackInput& input : inputs) {
    const int result = EncodePackEntry(input.data.data(), input.data.size(), ChoiceOf(options.packMethod),
                                       input.name.size(), &input.payload);
    if (result != kPackWriteOk) {
      ReportFailure(input.path, WriteFault(result));
      return kExitSomeFailed;
    }
    entries.push_back(
        {reinterpret_cast<const uint8_t*>(input.name.data()), input.name.size(), &input.payload});
  }
  uint64_t size = 0;
  int result = PackFileSize(entries.data(), entries.size(), &size);
  std::vector<uint8_t> pack;
  if (result == kPackWriteOk) {
    pack.resize(static_cast<size_t>(size));
    result = WritePack(kind, entries.data(), entries.size(), pack.data(), pack.size());
  }
  if (result != kPackWriteOk) {
    ReportFailure(options.output, WriteFault(result));
    return kExitSomeFailed;
  }
  const OutputPiece piece = {pack.data(), pack.size()};
  std::string reason;
  if (!WriteOutputFile(options.output, &piece, 1, options.force, &reason)) {
    ReportFailure(options.output, reason);
    return kExitSomeFailed;
  }
  return kExitSuccess;
}

}  // namespace

int RunPack(const CliOptions& options) {
  PackKind kind;
  if (EndsWith(options.output, ".par")) {
    kind = PackPar;
  } else if (EndsWith(options.output, ".fpk")) {
    kind = PackFpk;
  } else {
    fprintf(
        stderr,
        "dravello: the pack's name must end in .par or .fpk, which tells its kind, not '%s' (PVA packs are "
        "read only)\n",
        options.output.c_str());
    return kExitUsage;
  }
  std::vector<PackInput> inputs;
  int status = kExitSomeFailed;
  if (GatherInputs(options, &inputs)) status = PackInputs(options, kind, inputs);
  for (PackInput& input : inputs) FreePackPayload(&input.payload);
  return status;
}
