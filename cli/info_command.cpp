#include "cli/info_command.h"

#include <stdio.h>

#include <new>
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

// False with the reason when the bytes are no picture.
bool DescribeFile(const std::vector<uint8_t>& bytes, const PictureSettings& settings, std::string* line) {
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
int ListPack(InputFile* file, const PictureSettings& settings) {
  PackInMemory pack;
  std::string reason;
  if (!OpenPack(std::move(file->bytes), &pack, &reason)) {
    ReportFailure(file->path, reason);
    return 1;
  }
  const PackTable& table = pack.table;
  WriteStdout(file->path + ": " + PackKindName(table.kind) + " pack, " + std::to_string(table.count) +
              (table.count == 1 ? " entry\n" : " entries\n"));
  int failed = 0;
  for (uint32_t i = 0; i < table.count; ++i) {
    const PackEntry& entry = table.entries[i];
    const std::string name = EntryShownName(file->path, entry);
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
    EntryBytes bytes;
    const bool read = ReadPackEntry(pack, entry, &bytes, &reason);
    if (read) {
      const PictureDescription picture = DescribeInput(bytes.data, bytes.size, settings);
      if (IsConvertible(picture)) line += ", " + PictureLine(picture);
    }
    WriteStdout(line + "\n");
    if (!read) {
      ReportFailure(name, reason);
      ++failed;
    }
  }
  return failed;
}

// The lines of one file, read now and let go afterwards.
int DescribeInputFile(InputFile* file, const PictureSettings& settings) {
  std::string line;
  if (!ReadInput(file, &line)) {
    ReportFailure(file->path, line);
    return 1;
  }
  if (StartsLikePack(file->bytes)) return ListPack(file, settings);
  // Only description lines go to stdout, so that scripts can read them.
  if (!DescribeFile(file->bytes, settings, &line)) {
    ReportFailure(file->path, line);
    return 1;
  }
  PrintLine(file->path, line);
  return 0;
}

}  // namespace

int RunInfo(const CliOptions& options) {
  const PictureSettings settings = PictureSettingsOf(options);
  std::vector<InputFile> files;
  int failed =
      ExpandInputs(options.inputs, kPicturesAndPacks, settings, options.recursive, &files, ReportFailure);
  for (InputFile& file : files) {
    try {
      failed += DescribeInputFile(&file, settings);
    } catch (const std::bad_alloc&) {
      ReportFailure(file.path, kOutOfMemory);
      ++failed;
    }
    std::vector<uint8_t>().swap(file.bytes);
  }
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
