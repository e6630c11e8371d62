#include "cli/convert_command.h"

#include <new>
#include <string>
#include <vector>

#include "cli/bmp_encode.h"
#include "cli/decode_picture.h"
#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/messages.h"
#include "cli/output_file.h"
#include "cli/output_names.h"
#include "cli/pack_entries.h"
#include "cli/parallel_jobs.h"
#include "cli/progress_bar.h"
#include "png/png_file.h"

namespace {

// One picture to convert: a file, or an entry of a pack.
struct ConvertItem {
  std::string source;  // the picture file, or the pack that holds the entry
  bool inPack;
  std::vector<uint8_t> entryBytes;  // a pack entry's original bytes, decoded once
  PictureDescription entryPicture;  // what they are
  std::string shownName;            // in messages and on the progress bar
  OutputSource output;              // where its output goes, and the name it is named for
};

// Where the outputs of `file` go: next to it, or under the -o folder in the
// same sub-folder as the file under the folder named; a pack's pictures in
// a batch of several inputs in a folder of the pack's name.
std::string OutputFolderOf(const OutputPlan& plan, const InputFile& file, bool isPack, bool batch) {
  if (plan.mode != kOutputIntoFolder) return FolderOf(file.path);
  const std::string folder = JoinPath(plan.folder, file.relativeFolder);
  return isPack && batch ? JoinPath(folder, BaseName(file.path)) + "/" : folder;
}

// Adds the pictures among the pack's entries, recognised as loose files are,
// each with its bytes: an entry is decoded once. A pack named on the command
// line must hold one; one found in a folder may hold none. Returns how many
// failures were reported.
int AddPackPictures(const InputFile& file, const std::string& outputFolder, const PictureSettings& settings,
                    std::vector<ConvertItem>* items) {
  PackInMemory pack;
  std::string reason;
  if (!ReadPack(file.path, &pack, &reason)) {
    ReportFailure(file.path, reason);
    return 1;
  }
  int failed = 0;
  const size_t before = items->size();
  for (uint32_t i = 0; i < pack.table.count; ++i) {
    const PackEntry& entry = pack.table.entries[i];
    ConvertItem item = {
        file.path, true, {}, {}, EntryShownName(file.path, entry), {outputFolder, SafeFileName(entry)}};
    if (!ReadPackEntry(pack, entry, &item.entryBytes, &reason)) {
      ReportFailure(item.shownName, reason);
      ++failed;
      continue;
    }
    item.entryPicture = DescribeInput(item.entryBytes.data(), item.entryBytes.size(), settings);
    if (IsConvertible(item.entryPicture)) items->push_back(std::move(item));
  }
  ReleasePack(&pack);
  if (file.named && failed == 0 && items->size() == before) {
    ReportFailure(file.path, "holds no P/ECE pictures");
    ++failed;
  }
  return failed;
}

// Decodes the item: a loose file is read once, here; a pack entry's bytes
// are already at hand.
bool DecodeItem(const ConvertItem& item, const CliOptions& options, DecodedPicture* picture,
                std::string* reason) {
  if (item.inPack) {
    return DecodePicture(item.entryPicture, item.entryBytes.data(), item.entryBytes.size(),
                         options.invertLevels, ProgressRow, picture, reason);
  }
  std::vector<uint8_t> bytes;
  if (!ReadInputFile(item.source, &bytes, reason)) return false;
  const PictureDescription description =
      DescribeInput(bytes.data(), bytes.size(), PictureSettingsOf(options));
  return DecodePicture(description, bytes.data(), bytes.size(), options.invertLevels, ProgressRow, picture,
                       reason);
}

// Converts one item into `output`. kOutputFailed with the reason when the
// picture cannot be had or written.
WriteOutcome ConvertOne(const ConvertItem& item, const std::string& output, const CliOptions& options,
                        OutputFormat format, OutputTally* tally, std::string* folder, std::string* reason) {
  if (!options.force && PathExists(output)) {
    ++tally->skipped;
    return kOutputSkipped;
  }
  DecodedPicture picture;
  if (!DecodeItem(item, options, &picture, reason)) return kOutputFailed;
  WriteOutcome outcome = kOutputFailed;
  if (format == kFormatBmp) {
    // The pixel rows already are the BMP's rows: they go out as they are.
    uint8_t headers[kBmpHeadersSize];
    if (BuildBmpHeaders(picture.description, headers, reason)) {
      const uint64_t rows =
          PictureRowsSize(picture.description, static_cast<uint64_t>(picture.description.width));
      const OutputPiece pieces[2] = {{headers, sizeof headers}, {picture.pixels, rows}};
      outcome = WriteOutput(output, pieces, 2, options.force, tally, folder, reason);
    }
  } else {
    std::vector<uint8_t> png;
    if (EncodePng(PalettePictureOf(picture), options.transparentPng, &png, reason, RunJobsOnCores)) {
      const OutputPiece piece = {png.data(), png.size()};
      outcome = WriteOutput(output, &piece, 1, options.force, tally, folder, reason);
    }
  }
  ReleasePicture(&picture);
  return outcome;
}

}  // namespace

int RunConvert(const CliOptions& options) {
  const PictureSettings settings = PictureSettingsOf(options);
  // A folder or a pack stands for several pictures.
  bool batch = options.inputs.size() > 1;
  for (const std::string& input : options.inputs) batch = batch || IsFolder(input);
  bool several = batch;
  for (const std::string& input : options.inputs) several = several || StartsLikePack(input);

  OutputPlan plan;
  std::string error;
  if (!PlanOutput(options, several, &plan, &error)) {
    WriteStderr("dravello: " + error + "\n");
    return kExitUsage;
  }

  std::vector<InputFile> files;
  int failed =
      ExpandInputs(options.inputs, kPicturesAndPacks, settings, options.recursive, &files, ReportFailure);
  std::vector<ConvertItem> items;
  for (const InputFile& file : files) {
    if (StartsLikePack(file.path)) {
      failed += AddPackPictures(file, OutputFolderOf(plan, file, true, batch), settings, &items);
    } else {
      items.push_back({file.path,
                       false,
                       {},
                       {},
                       file.path,
                       {OutputFolderOf(plan, file, false, batch), BaseName(file.path)}});
    }
  }

  std::vector<OutputSource> sources;
  for (const ConvertItem& item : items) sources.push_back(item.output);
  const std::vector<std::string> outputs = OutputPathsFor(plan, sources);
  OutputTally tally = NoOutputYet();
  StartProgress(static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    ProgressBeginFile(static_cast<int>(i), items[i].shownName);
    std::string folder;
    std::string reason;
    WriteOutcome outcome = kOutputFailed;
    try {
      outcome = ConvertOne(items[i], outputs[i], options, plan.format, &tally, &folder, &reason);
    } catch (const std::bad_alloc&) {
      reason = kOutOfMemory;
    }
    if (outcome == kOutputFolderRefused) {
      // Every later picture would fail alike: one line for the folder.
      ReportFailure(folder, reason);
      ++failed;
      break;
    }
    if (outcome == kOutputFailed) {
      ReportFailure(items[i].shownName, reason);
      ++failed;
    }
  }
  FinishProgress();
  tally.failed = failed;
  if (!options.quiet && tally.written + tally.skipped > 0)
    WriteStderr(OutputSummary(tally, "picture", OutputPlace(plan)) + "\n");
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
