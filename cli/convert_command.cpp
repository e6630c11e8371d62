#include "cli/convert_command.h"

#include <deque>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/bmp_encode.h"
#include "cli/decode_picture.h"
#include "cli/input_files.h"
#include "cli/messages.h"
#include "cli/output_names.h"
#include "cli/pack_entries.h"
#include "cli/parallel_jobs.h"
#include "cli/progress_bar.h"
#include "png/png_file.h"

namespace {

// One picture to convert: a file, or an entry of a pack, with its bytes as
// they were read (a file's) or had (an entry's) once.
struct ConvertItem {
  std::string shownName;  // in messages and on the progress bar
  OutputSource output;    // where its output goes, and the name it is named for
  std::string failure;    // why a file's bytes cannot be had, found when it was read
  std::vector<uint8_t> own;
  EntryBytes entry;  // an entry's bytes, which may lie in its pack's
  bool inPack;
  PictureDescription description;  // an entry's, found when its bytes were had
};

// Adds the pictures among the pack's entries, recognised as loose files are,
// each with its bytes: an entry is had once. A pack named on the command
// line must hold one; one found in a folder may hold none. Returns how many
// failures were reported.
int AddPackPictures(InputFile* file, const std::string& outputFolder, const PictureSettings& settings,
                    std::deque<PackInMemory>* packs, std::deque<ConvertItem>* items) {
  packs->emplace_back();
  PackInMemory& pack = packs->back();
  std::string reason;
  if (!OpenPack(std::move(file->bytes), &pack, &reason)) {
    ReportFailure(file->path, reason);
    return 1;
  }
  int failed = 0;
  const size_t before = items->size();
  for (uint32_t i = 0; i < pack.table.count; ++i) {
    const PackEntry& entry = pack.table.entries[i];
    ConvertItem item;
    item.shownName = EntryShownName(file->path, entry);
    if (!ReadPackEntry(pack, entry, &item.entry, &reason)) {
      ReportFailure(item.shownName, reason);
      ++failed;
      continue;
    }
    item.description = DescribeInput(item.entry.data, item.entry.size, settings);
    if (!IsConvertible(item.description)) continue;
    item.output = {outputFolder, SafeFileName(entry)};
    item.inPack = true;
    items->push_back(std::move(item));
  }
  if (file->named && failed == 0 && items->size() == before) {
    ReportFailure(file->path, HoldsNoPictures());
    ++failed;
  }
  return failed;
}

// Decodes the item and writes it as the plan's format.
WriteOutcome ConvertOne(const ConvertItem& item, const CliOptions& options, OutputFormat format,
                        const WriteItemOutput& write, std::string* reason) {
  if (!item.failure.empty()) {
    *reason = item.failure;
    return kOutputFailed;
  }
  const uint8_t* bytes = item.inPack ? item.entry.data : item.own.data();
  const uint64_t size = item.inPack ? item.entry.size : item.own.size();
  const PictureDescription description =
      item.inPack ? item.description : DescribeInput(bytes, size, PictureSettingsOf(options));
  DecodedPicture picture;
  if (!DecodePicture(description, bytes, size, options.invertLevels, ProgressRow, &picture, reason))
    return kOutputFailed;
  if (format == kFormatBmp) {
    // The pixel rows already are the BMP's rows: they go out as they are.
    uint8_t headers[kBmpHeadersSize];
    if (!BuildBmpHeaders(picture.description, headers, reason)) return kOutputFailed;
    const OutputPiece pieces[2] = {{headers, sizeof headers}, {picture.pixels.get(), picture.pixelBytes}};
    return write(pieces, 2);
  }
  std::vector<uint8_t> png;
  if (!EncodePng(PalettePictureOf(picture), options.transparentPng, &png, reason, RunJobsOnCores))
    return kOutputFailed;
  const OutputPiece piece = {png.data(), png.size()};
  return write(&piece, 1);
}

}  // namespace

int RunConvert(const CliOptions& options) {
  const PictureSettings settings = PictureSettingsOf(options);
  // A folder or a pack stands for several pictures; a file named alone is
  // read here to tell.
  bool batch = options.inputs.size() > 1;
  for (const std::string& input : options.inputs) batch = batch || IsFolder(input);
  std::vector<InputFile> files;
  int failed = 0;
  bool several = batch;
  if (!batch) {
    failed =
        ExpandInputs(options.inputs, kPicturesAndPacks, settings, options.recursive, &files, ReportFailure);
    std::string reason;
    several = ReadInput(&files[0], &reason) && StartsLikePack(files[0].bytes);
  }
  OutputPlan plan;
  std::string error;
  if (!PlanOutput(options, several, &plan, &error)) {
    WriteStderr(ProblemLine(error));
    return kExitUsage;
  }
  if (batch)
    failed =
        ExpandInputs(options.inputs, kPicturesAndPacks, settings, options.recursive, &files, ReportFailure);

  std::deque<PackInMemory> packs;
  std::deque<ConvertItem> items;
  for (InputFile& file : files) {
    std::string reason;
    const bool read = ReadInput(&file, &reason);
    if (read && StartsLikePack(file.bytes)) {
      const std::string ownFolder = batch ? BaseName(file.path) : std::string();
      failed += AddPackPictures(&file, OutputFolderFor(plan, file.path, file.relativeFolder, ownFolder),
                                settings, &packs, &items);
      continue;
    }
    ConvertItem item;
    item.shownName = file.path;
    item.output = {OutputFolderFor(plan, file.path, file.relativeFolder, ""), BaseName(file.path)};
    item.failure = read ? std::string() : reason;
    item.own = std::move(file.bytes);
    item.inPack = false;
    items.push_back(std::move(item));
  }

  std::vector<OutputSource> sources;
  for (const ConvertItem& item : items) sources.push_back(item.output);
  const std::vector<std::string> outputs = OutputPathsFor(plan, sources);
  std::vector<BatchItem> batchItems;
  for (size_t i = 0; i < items.size(); ++i) batchItems.push_back({items[i].shownName, outputs[i]});
  const BatchRun run = {"picture",
                        OutputPlace(plan),
                        options.force,
                        options.quiet,
                        /*skipExistingFirst=*/true,
                        /*showProgress=*/true};
  return RunBatch(run, batchItems, failed, [&](size_t i, const WriteItemOutput& write, std::string* reason) {
    return ConvertOne(items[i], options, plan.format, write, reason);
  });
}
