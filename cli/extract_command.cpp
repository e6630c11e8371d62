/*
 * Opens the packs first, lists the entries of them all, then writes them as one batch. items,
 * sources and batchItems grow together, so one index means the same entry in each of them and in
 * the output paths. A pack that cannot be read or opened is reported at once and counted in
 * failed, which is handed on to RunBatch.
 */
#include "cli/extract_command.h"

#include <deque>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/input_files.h"
#include "cli/messages.h"
#include "cli/output_names.h"
#include "cli/pack_entries.h"
#include "cli/progress_bar.h"

namespace {

struct ExtractItem {
  const PackInMemory* pack;
  const PackEntry* entry;
};

}  // namespace

int RunExtract(const CliOptions& options) {
  OutputPlan plan;
  std::string error;
  if (!PlanOutput(options, true, &plan, &error)) {
    WriteStderr(ProblemLine(error));
    return kExitUsage;
  }

  std::vector<InputFile> files;
  int failed = ExpandInputs(options.inputs, kPacksOnly, PictureSettingsOf(options), options.recursive, &files,
                            ReportFailure);
  // Several packs each get a folder of their own under -o, named for the pack.
  const bool ownFolders = files.size() > 1;
  // Each pack is read once and kept until its entries are written.
  std::deque<PackInMemory> packs;
  std::vector<ExtractItem> items;
  std::vector<OutputSource> sources;
  std::vector<BatchItem> batchItems;
  for (InputFile& file : files) {
    std::string reason;
    if (!ReadInput(&file, &reason) || !StartsLikePack(file.bytes)) {
      // held tells a file that was read but is no pack from one that could not be read, for which
      // reason holds the cause.
      ReportFailure(file.path, file.held ? NotAPack() : reason);
      ++failed;
      continue;
    }
    // Growing a deque at its end leaves the earlier packs in place; a vector could move them and
    // break the pointers kept in items.
    packs.emplace_back();
    PackInMemory& pack = packs.back();
    if (!OpenPack(std::move(file.bytes), &pack, &reason)) {
      ReportFailure(file.path, reason);
      ++failed;
      continue;
    }
    // ownFolders goes by the files found, not the packs opened: of two files where one fails to
    // open, the other still gets its own folder.
    const std::string folder = OutputFolderFor(plan, file.path, file.relativeFolder,
                                               ownFolders ? BaseName(file.path) : std::string());
    for (uint32_t i = 0; i < pack.table.count; ++i) {
      const PackEntry& entry = pack.table.entries[i];
      items.push_back({&pack, &entry});
      sources.push_back({folder, SafeFileName(entry)});
      // The path stays empty until the names of all entries are known.
      batchItems.push_back({EntryShownName(file.path, entry), ""});
    }
  }
  // Duplicate names, and names that were made alike by making them safe,
  // each get a file of their own.
  const std::vector<std::string> outputs = OutputPathsFor(plan, sources);
  for (size_t i = 0; i < outputs.size(); ++i) batchItems[i].output = outputs[i];
  const BatchRun run = {"entry",
                        OutputPlace(plan),
                        options.force,
                        options.quiet,
                        /*skipExistingFirst=*/false,
                        /*showProgress=*/false};
  return RunBatch(run, batchItems, failed, [&](size_t i, const WriteItemOutput& write, std::string* reason) {
    EntryBytes bytes;
    // An entry is read only when its turn comes, so a bad one fails alone.
    if (!ReadPackEntry(*items[i].pack, *items[i].entry, &bytes, reason)) return kOutputFailed;
    const OutputPiece piece = {bytes.data, bytes.size};
    return write(&piece, 1);
  });
}
