#include "cli/convert_command.h"

#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/bmp_encode.h"
#include "cli/decode_picture.h"
#include "cli/input_files.h"
#include "cli/output_file.h"
#include "cli/output_names.h"
#include "cli/pack_entries.h"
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
  std::string namedAs;  // the path the output is named for: the file, or the entry beside its pack
};

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Adds the pictures among the pack's entries, recognised as loose files are,
// each with its bytes: an entry is decoded once. A pack named on the command
// line must hold one; one found in a folder may hold none. Returns how many
// failures were reported.
int AddPackPictures(const std::string& packPath, bool named, const PictureSettings& settings,
                    std::vector<ConvertItem>* items) {
  PackInMemory pack;
  std::string reason;
  if (!ReadPack(packPath, &pack, &reason)) {
    ReportFailure(packPath, reason);
    return 1;
  }
  int failed = 0;
  const size_t before = items->size();
  for (uint32_t i = 0; i < pack.table.count; ++i) {
    const PackEntry& entry = pack.table.entries[i];
    ConvertItem item = {packPath,
                        true,
                        {},
                        {},
                        EntryShownName(packPath, entry),
                        JoinPath(FolderOf(packPath), SafeFileName(entry))};
    if (!ReadPackEntry(pack, entry, &item.entryBytes, &reason)) {
      ReportFailure(item.shownName, reason);
      ++failed;
      continue;
    }
    item.entryPicture = DescribeInput(item.entryBytes.data(), item.entryBytes.size(), settings);
    if (IsConvertible(item.entryPicture)) items->push_back(std::move(item));
  }
  ReleasePack(&pack);
  if (named && failed == 0 && items->size() == before) {
    ReportFailure(packPath, "holds no P/ECE pictures");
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

bool ConvertOne(const ConvertItem& item, const std::string& output, const CliOptions& options,
                OutputFormat format, std::string* reason) {
  if (!options.force && Exists(output)) {
    *reason = output + " already exists (use --force to replace it)";
    return false;
  }
  DecodedPicture picture;
  if (!DecodeItem(item, options, &picture, reason)) return false;
  bool done = false;
  if (format == kFormatBmp) {
    // The pixel rows already are the BMP's rows: they go out as they are.
    uint8_t headers[kBmpHeadersSize];
    if (BuildBmpHeaders(picture.description, headers, reason)) {
      const OutputPiece pieces[2] = {
          {headers, sizeof headers},
          {picture.pixels,
           PictureRowsSize(picture.description, static_cast<uint64_t>(picture.description.width))}};
      done = WriteOutputFile(output, pieces, 2, options.force, reason);
    }
  } else {
    std::vector<uint8_t> png;
    if (EncodePng(PalettePictureOf(picture), options.transparentPng, &png, reason)) {
      const OutputPiece piece = {png.data(), png.size()};
      done = WriteOutputFile(output, &piece, 1, options.force, reason);
    }
  }
  ReleasePicture(&picture);
  return done;
}

}  // namespace

int RunConvert(const CliOptions& options) {
  const PictureSettings settings = PictureSettingsOf(options);
  // A folder or a pack stands for several pictures.
  bool several = options.inputs.size() > 1;
  for (const std::string& input : options.inputs)
    several = several || IsFolder(input) || StartsLikePack(input);

  OutputPlan plan;
  std::string error;
  bool usageFault = false;
  if (!PlanOutput(options, several, &plan, &error, &usageFault)) {
    fprintf(stderr, "dravello: %s\n", error.c_str());
    return usageFault ? kExitUsage : kExitSomeFailed;
  }

  std::vector<std::string> files;
  int failed = ExpandInputs(options.inputs, kPicturesAndPacks, settings, &files, ReportFailure);
  std::vector<ConvertItem> items;
  for (const std::string& file : files) {
    if (StartsLikePack(file)) {
      const bool named =
          std::find(options.inputs.begin(), options.inputs.end(), file) != options.inputs.end();
      failed += AddPackPictures(file, named, settings, &items);
    } else {
      items.push_back({file, false, {}, {}, file, file});
    }
  }

  std::vector<std::string> namedAs;
  for (const ConvertItem& item : items) namedAs.push_back(item.namedAs);
  const std::vector<std::string> outputs = OutputPathsFor(plan, namedAs);
  StartProgress(static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    ProgressBeginFile(static_cast<int>(i), items[i].shownName);
    std::string reason;
    if (ConvertOne(items[i], outputs[i], options, plan.format, &reason)) continue;
    ReportFailure(items[i].shownName, reason);
    ++failed;
  }
  FinishProgress();
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
