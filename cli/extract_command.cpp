#include "cli/extract_command.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"
#include "cli/input_files.h"
#include "cli/output_file.h"
#include "cli/output_names.h"
#include "cli/pack_input.h"
#include "cli/progress_bar.h"
#include "platform/platform.h"

namespace {

struct ExtractItem {
  std::string pack;
  PackEntry entry;
};

bool ExtractOne(const ExtractItem& item, const std::string& output, bool force, std::string* reason) {
  uint8_t* data = nullptr;
  uint64_t size = 0;
  if (!ReadPackEntry(item.pack, item.entry, &data, &size, reason)) return false;
  const OutputPiece piece = {data, size};
  const bool written = WriteOutputFile(output, &piece, 1, force, reason);
  PlatformFreeBuffer(data);
  return written;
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
  int failed = ExpandInputs(options.inputs, kPacksOnly, &files, ReportFailure);
  std::vector<ExtractItem> items;
  std::vector<std::string> outputs;
  for (const std::string& file : files) {
    std::string reason;
    PackTable table;
    if (!StartsLikePack(file)) {
      if (CannotBeRead(file, &reason)) {
        ReportFailure(file, reason);
      } else {
        ReportFailure(file, "not a pack (FPK, PAR or PVA)");
      }
      ++failed;
      continue;
    }
    if (!ReadPackFile(file, &table, &reason)) {
      ReportFailure(file, reason);
      ++failed;
      continue;
    }
    for (uint32_t i = 0; i < table.count; ++i) {
      items.push_back({file, table.entries[i]});
      outputs.push_back(JoinPath(options.output, SafeFileName(table.entries[i])));
    }
    FreePackTable(&table);
  }
  // Duplicate names, and names that were made alike by making them safe,
  // each get a file of their own.
  MakePathsDistinct(&outputs);
  for (size_t i = 0; i < items.size(); ++i) {
    std::string reason;
    if (ExtractOne(items[i], outputs[i], options.force, &reason)) continue;
    ReportFailure(EntryShownName(items[i].pack, items[i].entry), reason);
    ++failed;
  }
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
