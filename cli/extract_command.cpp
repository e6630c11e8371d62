#include "cli/extract_command.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"
#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/output_file.h"
#include "cli/output_names.h"
#include "cli/pack_entries.h"
#include "cli/progress_bar.h"

namespace {

struct ExtractItem {
  size_t pack;  // in the list of packs read
  PackEntry entry;
};

WriteOutcome ExtractOne(const PackInMemory& pack, const PackEntry& entry, const std::string& output,
                        bool force, OutputTally* tally, std::string* folder, std::string* reason) {
  std::vector<uint8_t> bytes;
  if (!ReadPackEntry(pack, entry, &bytes, reason)) return kOutputFailed;
  const OutputPiece piece = {bytes.data(), bytes.size()};
  return WriteOutput(output, &piece, 1, force, tally, folder, reason);
}

}  // namespace

int RunExtract(const CliOptions& options) {
  std::string error;
  if (!PlanExtractFolder(options, &error)) {
    WriteStderr("dravello: " + error + "\n");
    return kExitUsage;
  }

  std::vector<InputFile> files;
  int failed = ExpandInputs(options.inputs, kPacksOnly, PictureSettingsOf(options), options.recursive, &files,
                            ReportFailure);
  // Several packs each get a folder of their own under -o, named for the pack.
  const bool ownFolders = files.size() > 1;
  // Each pack is read once and kept until its entries are written.
  std::vector<PackInMemory> packs;
  std::vector<std::string> packPaths;
  std::vector<ExtractItem> items;
  std::vector<std::string> outputs;
  for (const InputFile& file : files) {
    std::string reason;
    if (!StartsLikePack(file.path)) {
      std::vector<uint8_t> bytes;
      ReportFailure(file.path,
                    ReadInputFile(file.path, &bytes, &reason) ? "not a pack (FPK, PAR or PVA)" : reason);
      ++failed;
      continue;
    }
    PackInMemory pack;
    if (!ReadPack(file.path, &pack, &reason)) {
      ReportFailure(file.path, reason);
      ++failed;
      continue;
    }
    std::string folder = JoinPath(options.output, file.relativeFolder);
    if (ownFolders) folder = JoinPath(folder, BaseName(file.path));
    for (uint32_t i = 0; i < pack.table.count; ++i) {
      items.push_back({packs.size(), pack.table.entries[i]});
      outputs.push_back(JoinPath(folder, SafeFileName(pack.table.entries[i])));
    }
    packs.push_back(std::move(pack));
    packPaths.push_back(file.path);
  }
  // Duplicate names, and names that were made alike by making them safe,
  // each get a file of their own.
  MakePathsDistinct(&outputs);
  OutputTally tally = NoOutputYet();
  for (size_t i = 0; i < items.size(); ++i) {
    std::string folder;
    std::string reason;
    const WriteOutcome outcome =
        ExtractOne(packs[items[i].pack], items[i].entry, outputs[i], options.force, &tally, &folder, &reason);
    if (outcome == kOutputFolderRefused) {
      ReportFailure(folder, reason);
      ++failed;
      break;
    }
    if (outcome == kOutputFailed) {
      ReportFailure(EntryShownName(packPaths[items[i].pack], items[i].entry), reason);
      ++failed;
    }
  }
  for (PackInMemory& pack : packs) ReleasePack(&pack);
  tally.failed = failed;
  std::string place = options.output;
  if (!IsPathSeparator(place.back())) place += "/";
  if (!options.quiet && tally.written + tally.skipped > 0)
    WriteStderr(OutputSummary(tally, "entry", place) + "\n");
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
