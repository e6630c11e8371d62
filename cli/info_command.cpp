#include "cli/info_command.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"
#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/messages.h"
#include "cli/pack_entries.h"
#include "cli/progress_bar.h"

namespace {

void PrintLine(const std::string& name, const std::string& description) {
  WriteStdout(name + ": " + description + "\n");
}

const char* KindName(ImageKind kind) {
  switch (kind) {
    case Icon:
      return "icon";
    case Sprite:
      return "sprite";
    case Pgd:
      break;
  }
  return "PGD";
}

// "PGD 160x80, 2-bit, masked".
std::string PictureLine(const PictureDescription& picture) {
  // A sprite's transparency bits work as its mask.
  char text[96];
  snprintf(text, sizeof text, "%s %dx%d, %d-bit, %s", KindName(picture.kind), picture.width, picture.height,
           picture.depth, PictureHasTransparency(picture) ? "masked" : "unmasked");
  return text;
}

// False with the reason when `path` is no picture.
bool DescribeFile(const std::string& path, const PictureSettings& settings, std::string* line) {
  std::vector<uint8_t> bytes;
  if (!ReadInputFile(path, &bytes, line)) return false;
  const PictureDescription picture = DescribeInput(bytes.data(), bytes.size(), settings);
  if (!IsConvertible(picture)) {
    *line = PictureFailure(picture.result);
    return false;
  }
  *line = PictureLine(picture);
  return true;
}

// A line for the pack, then one for each entry: its method, its stored and
// original sizes, and what picture it is when it is one. Entries that cannot
// be read are reported on stderr. Returns how many failed.
int ListPack(const std::string& path, const PictureSettings& settings) {
  PackInMemory pack;
  std::string reason;
  if (!ReadPack(path, &pack, &reason)) {
    ReportFailure(path, reason);
    return 1;
  }
  const PackTable& table = pack.table;
  WriteStdout(path + ": " + PackKindName(table.kind) + " pack, " + std::to_string(table.count) +
              (table.count == 1 ? " entry\n" : " entries\n"));
  int failed = 0;
  for (uint32_t i = 0; i < table.count; ++i) {
    const PackEntry& entry = table.entries[i];
    const std::string name = EntryShownName(path, entry);
    char sizes[96];
    if (entry.method == PackUnknownMethod) {
      snprintf(sizes, sizeof sizes, "unknown method, %llu bytes packed",
               static_cast<unsigned long long>(entry.storedSize));
    } else {
      snprintf(sizes, sizeof sizes, "%s, %llu bytes packed, %llu bytes", PackMethodName(entry.method),
               static_cast<unsigned long long>(entry.storedSize),
               static_cast<unsigned long long>(entry.originalSize));
    }
    std::string line = name + ": " + sizes;
    std::vector<uint8_t> bytes;
    const bool read = ReadPackEntry(pack, entry, &bytes, &reason);
    if (read) {
      const PictureDescription picture = DescribeInput(bytes.data(), bytes.size(), settings);
      if (IsConvertible(picture)) line += ", " + PictureLine(picture);
    }
    WriteStdout(line + "\n");
    if (!read) {
      ReportFailure(name, reason);
      ++failed;
    }
  }
  ReleasePack(&pack);
  return failed;
}

}  // namespace

int RunInfo(const CliOptions& options) {
  const PictureSettings settings = PictureSettingsOf(options);
  std::vector<InputFile> files;
  int failed =
      ExpandInputs(options.inputs, kPicturesAndPacks, settings, options.recursive, &files, ReportFailure);
  for (const InputFile& file : files) {
    if (StartsLikePack(file.path)) {
      failed += ListPack(file.path, settings);
      continue;
    }
    // Only description lines go to stdout, so that scripts can read them.
    std::string line;
    if (DescribeFile(file.path, settings, &line)) {
      PrintLine(file.path, line);
    } else {
      ReportFailure(file.path, line);
      ++failed;
    }
  }
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
