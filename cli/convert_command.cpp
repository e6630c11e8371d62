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
#include "cli/pack_input.h"
#include "cli/png_encode.h"
#include "cli/progress_bar.h"

namespace {

// One picture to convert: a file, or an entry of a pack.
struct ConvertItem {
  std::string source;  // the picture file, or the pack that holds the entry
  bool inPack;
  PackEntry entry;
  std::string shownName;  // in messages and on the progress bar
  std::string namedAs;    // the path the output is named for: the file, or the entry beside its pack
};

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Adds the pictures among the pack's entries, recognised as loose files are.
// A pack named on the command line must hold one; one found in a folder may
// hold none. Returns how many failures were reported.
int AddPackPictures(const std::string& pack, bool named, std::vector<ConvertItem>* items) {
  PackTable table;
  std::string reason;
  if (!ReadPackFile(pack, &table, &reason)) {
    ReportFailure(pack, reason);
    return 1;
  }
  int failed = 0;
  const size_t before = items->size();
  for (uint32_t i = 0; i < table.count; ++i) {
    const PackEntry& entry = table.entries[i];
    const int picture = RecogniseEntry(pack, entry, &reason);
    if (picture < 0) {
      ReportFailure(EntryShownName(pack, entry), reason);
      ++failed;
    } else if (picture == 1) {
      items->push_back(
          {pack, true, entry, EntryShownName(pack, entry), JoinPath(FolderOf(pack), SafeFileName(entry))});
    }
  }
  FreePackTable(&table);
  if (named && failed == 0 && items->size() == before) {
    ReportFailure(pack, "holds no P/ECE pictures");
    ++failed;
  }
  return failed;
}

bool DecodeItem(const ConvertItem& item, DecodedPicture* picture, std::string* reason) {
  if (!item.inPack) return DecodePicture(item.source, ProgressRow, 0, picture, reason);
  std::string temp;
  if (!ExtractEntryToTempFile(item.source, item.entry, &temp, reason)) return false;
  const bool decoded = DecodePicture(temp, ProgressRow, 0, picture, reason);
  RemoveTempFile(temp);
  return decoded;
}

bool ConvertOne(const ConvertItem& item, const std::string& output, const CliOptions& options,
                OutputFormat format, std::string* reason) {
  if (!options.force && Exists(output)) {
    *reason = output + " already exists (use --force to replace it)";
    return false;
  }
  DecodedPicture picture;
  if (!DecodeItem(item, &picture, reason)) return false;
  bool done = false;
  if (format == kFormatBmp) {
    // The pixel block already holds the BMP's rows: it goes out as it is.
    uint8_t headers[kBmpHeadersSize];
    if (BuildBmpHeaders(picture, headers, reason)) {
      const uint64_t pixelBytes =
          static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height);
      const OutputPiece pieces[2] = {{headers, sizeof headers}, {picture.pixels, pixelBytes}};
      done = WriteOutputFile(output, pieces, 2, options.force, reason);
    }
  } else {
    std::vector<uint8_t> png;
    if (EncodePng(picture, options.transparentPng, &png, reason)) {
      const OutputPiece piece = {png.data(), png.size()};
      done = WriteOutputFile(output, &piece, 1, options.force, reason);
    }
  }
  ReleasePicture(&picture);
  return done;
}

}  // namespace

int RunConvert(const CliOptions& options) {
  ApplyRecognitionSettings(options);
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
  int failed = ExpandInputs(options.inputs, kPicturesAndPacks, &files, ReportFailure);
  std::vector<ConvertItem> items;
  for (const std::string& file : files) {
    if (StartsLikePack(file)) {
      const bool named =
          std::find(options.inputs.begin(), options.inputs.end(), file) != options.inputs.end();
      failed += AddPackPictures(file, named, &items);
    } else {
      items.push_back({file, false, PackEntry(), file, file});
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
