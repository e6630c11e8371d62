#include "cli/extract_command.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"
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

bool ExtractOne(const PackInMemory& pack, const PackEntry& entry, const std::string& output, bool force,
                std::string* reason) {
  std::vector<uint8_t> bytes;
  if (!ReadPackEntry(pack, entry, &bytes, reason)) return false;
  const OutputPiece piece = {bytes.data(), bytes.size()};
  return WriteOutputFile(output, &piece, 1, force, reason);
}

}  // namespace

int RunExtract(const CliOptions& options) {
  std::string error;
  bool usageFault = false;
  if (!PlanExtractFolder(options, &error, &usageFault)) {
    fprintf(stderr, "dravello: %s\n", error.c_str());
    return usageFault ? kExitUsage : kExitSomeFailed;
  }

  std::vector<std::string> files;
  int failed = ExpandInputs(options.inputs, kPacksOnly, PictureSettingsOf(options), &files, ReportFailure);
  // Each pack is read once and kept until its entries are written.
  std::vector<PackInMemory> packs;
  std::vector<std::string> packPaths;
  std::vector<ExtractItem> items;
  std::vector<std::string> outputs;
  for (const std::string& file : files) {
    std::string reason;
    if (!StartsLikePack(file)) {
      std::vector<uint8_t> bytes;
      ReportFailure(file, ReadInputFile(file, &bytes, &reason) ? "not a pack (FPK, PAR or PVA)" : reason);
      ++failed;
      continue;
    }
    PackInMemory pack;
    if (!ReadPack(file, &pack, &reason)) {
      ReportFailure(file, reason);
      ++failed;
      continue;
    }
    for (uint32_t i = 0; i < pack.table.count; ++i) {
      items.push_back({packs.size(), pack.table.entries[i]});
      outputs.push_back(JoinPath(options.output, SafeFileName(pack.table.entries[i])));
    }
    packs.push_back(std::move(pack));
    packPaths.push_back(file);
  }
  // Duplicate names, and names that were made alike by making them safe,
  // each get a file of their own.
  MakePathsDistinct(&outputs);
  for (size_t i = 0; i < items.size(); ++i) {
    std::string reason;
    if (ExtractOne(packs[items[i].pack], items[i].entry, outputs[i], options.force, &reason)) continue;
    ReportFailure(EntryShownName(packPaths[items[i].pack], items[i].entry), reason);
    ++failed;
  }
  for (PackInMemory& pack : packs) ReleasePack(&pack);
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
