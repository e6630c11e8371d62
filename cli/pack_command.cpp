/*
 * Builds a pack wholly in memory and writes it in one go. RunPack settles the kind from the -o
 * name before it reads any input, GatherInputs loads and checks the files, and PackInputs encodes
 * them, sizes the pack, fills it and writes it. The PackInput vector is shared by these steps: the
 * writer's entries point into its elements, and RunPack frees their payloads at the end.
 */
#include "cli/pack_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/entry_names.h"
#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/messages.h"
#include "cli/progress_bar.h"
#include "packs/pack_writer.h"

namespace {

// One file on its way into the pack. The payload keeps its initial value until PackInputs encodes
// it, so elements may move while GatherInputs grows the vector; once PackWriteEntry records point
// at the name and payload, the vector must neither grow nor be reordered.
struct PackInput {
  std::string path;
  std::string name;  // code page 932 bytes
  std::vector<uint8_t> data;
  PackPayload payload = {PackStored, nullptr, 0, nullptr};
};

// The regular files of `folder` (not its sub-folders), sorted by name, but
// never the pack being written into it.
bool FolderFiles(const std::string& folder, const std::string& output, std::vector<std::string>* files,
                 std::string* reason) {
  std::vector<FolderEntry> entries;
  std::string message;
  if (ListFolder(folder, &entries, &message) != kFileOk) {
    *reason = CannotRead(message);
    return false;
  }
  // Both folders are compared without trailing separators, and an output with no folder counts as
  // ".": "art/new.fpk" is left out of its own input whether the folder was given as "art" or
  // "art/".
  const std::string outputFolder =
      WithoutTrailingSeparators(FolderOf(output).empty() ? "." : FolderOf(output));
  const bool outputHere = outputFolder == WithoutTrailingSeparators(folder);
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) {
    if (entry.kind != kPathRegularFile || (outputHere && entry.name == BaseName(output))) continue;
    names.push_back(entry.name);
  }
  // Entries enter the pack in the order of this list, so sorting keeps the result independent of
  // the order in which ListFolder returns them.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) files->push_back(JoinPath(folder, name));
  if (names.empty()) {
    *reason = HoldsNoFilesToPack();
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
  // CheckPackName wants a definite method, but under auto none has been chosen yet because the
  // data is still unread. A 16-byte name is therefore checked as for a stored entry and any other
  // length as for LZSS.
  const PackMethod asked = method == kMethodStore || (method == kMethodAuto && input.name.size() == 16)
                               ? PackStored
                           : method == kMethodZlib ? PackZlib
                                                   : PackLzss;
  const int result =
      CheckPackName(reinterpret_cast<const uint8_t*>(input.name.data()), input.name.size(), asked);
  return PackNameFailure(result, BaseName(input.path), input.name.size());
}

// Reads and names every input; the first fault stops, so that no pack is
// written with an entry missing.
bool GatherInputs(const CliOptions& options, std::vector<PackInput>* inputs) {
  std::vector<std::string> files;
  for (const std::string& argument : options.inputs) {
    std::string reason;
    if (IsFolderPath(argument)) {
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
      ReportFailure(path, NameNotInCodePage932(BaseName(path)));
      return false;
    }
    const std::string fault = NameFault(input, options.packMethod);
    if (!fault.empty()) {
      ReportFailure(path, fault);
      return false;
    }
    // Entries carry no folder, so the converted names are compared, not the paths: "a/x.pgd" and
    // "b/x.pgd" cannot go into the same pack. The message names the earlier file's path.
    for (const PackInput& earlier : *inputs) {
      if (earlier.name == input.name) {
        ReportFailure(path, EntryPackedTwice(BaseName(path), earlier.path));
        return false;
      }
    }
    if (!ReadInputFile(path, &input.data, &reason)) {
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
      ReportFailure(input.path, PackWriteFailure(result));
      return kExitSomeFailed;
    }
    entries.push_back(
        {reinterpret_cast<const uint8_t*>(input.name.data()), input.name.size(), &input.payload});
  }
  // The size is known only after every payload is encoded; WritePack then gets a buffer of exactly
  // that size, and is not called when the sizing failed.
  uint64_t size = 0;
  int result = PackFileSize(entries.data(), entries.size(), &size);
  std::vector<uint8_t> pack;
  if (result == kPackWriteOk) {
    pack.resize(static_cast<size_t>(size));
    result = WritePack(kind, entries.data(), entries.size(), pack.data(), pack.size());
  }
  if (result != kPackWriteOk) {
    ReportFailure(options.output, PackWriteFailure(result));
    return kExitSomeFailed;
  }
  std::string message;
  // The disk is first touched here, with the pack complete in memory, so a fault in encoding or
  // layout leaves neither a new folder nor a partial pack.
  const std::string folder = FolderOf(options.output);
  if (!folder.empty() && MakeFolders(folder, &message) != kFileOk) {
    ReportFailure(folder, CannotMakeFolder(message));
    return kExitSomeFailed;
  }
  const FilePiece piece = {pack.data(), pack.size()};
  const FileResult written = WriteWholeFile(options.output, &piece, 1, options.force, &message);
  if (written != kFileOk) {
    ReportFailure(options.output, written == kFileExists ? PackAlreadyThere() : PackCannotBeWritten(message));
    return kExitSomeFailed;
  }
  if (!options.quiet) WriteStderr(PackSummary(inputs.size(), options.output, pack.size()) + "\n");
  return kExitSuccess;
}

}  // namespace

int RunPack(const CliOptions& options) {
  PackKind kind;
  if (EndsInAnyCase(options.output, ".par")) {
    kind = PackPar;
  } else if (EndsInAnyCase(options.output, ".fpk")) {
    kind = PackFpk;
  } else {
    WriteStderr(ProblemLine(PackNameTellsNoKind(options.output)));
    return kExitUsage;
  }
  std::vector<PackInput> inputs;
  int status = kExitSomeFailed;
  if (GatherInputs(options, &inputs)) status = PackInputs(options, kind, inputs);
  // Runs after success and failure alike, also over inputs that were never encoded, whose payload
  // is still the initial value from PackInput. Any new early return after GatherInputs must pass
  // through this loop.
  for (PackInput& input : inputs) FreePackPayload(&input.payload);
  return status;
}
