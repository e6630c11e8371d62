#include "cli/info_command.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"
#include "cli/input_files.h"
#include "cli/pack_input.h"
#include "cli/progress_bar.h"
#include "formats/image_kind.h"

namespace {

void PrintReason(const std::string& name, const std::string& reason) {
  printf("%s: %s\n", name.c_str(), reason.c_str());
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

// "PGD 160x80, 2-bit, masked": the picture CurrentImage describes.
std::string DescribeCurrentPicture() {
  // A sprite's transparency bits work as its mask.
  const bool masked = CurrentImageMasked() || CurrentKind() == Sprite;
  char text[96];
  snprintf(text, sizeof text, "%s %dx%d, %d-bit, %s", KindName(CurrentKind()), CurrentImage.width,
           CurrentImage.height, CurrentImage.depth, masked ? "masked" : "unmasked");
  return text;
}

// False with the reason when `path` is no picture.
bool DescribePicture(const std::string& path, std::string* line) {
  if (CannotBeRead(path, line)) return false;
  if (!RecognisePicture(path)) {
    *line = kNotAPicture;
    return false;
  }
  *line = DescribeCurrentPicture();
  return true;
}

// A line for the pack, then one for each entry: its method, its stored and
// original sizes, and what picture it is when it is one. Entries that cannot
// be read are reported on stderr. Returns how many failed.
int ListPack(const std::string& path) {
  PackTable table;
  std::string reason;
  if (!ReadPackFile(path, &table, &reason)) {
    ReportFailure(path, reason);
    return 1;
  }
  printf("%s: %s pack, %u %s\n", path.c_str(), PackKindName(table.kind), table.count,
         table.count == 1 ? "entry" : "entries");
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
    const int picture = RecogniseEntry(path, entry, &reason);
    if (picture == 1) line += ", " + DescribeCurrentPicture();
    printf("%s\n", line.c_str());
    if (picture < 0) {
      ReportFailure(name, reason);
      ++failed;
    }
  }
  FreePackTable(&table);
  return failed;
}

}  // namespace

int RunInfo(const CliOptions& options) {
  ApplyRecognitionSettings(options);
  std::vector<std::string> files;
  int failed = ExpandInputs(options.inputs, kPicturesAndPacks, &files, PrintReason);
  for (const std::string& path : files) {
    if (StartsLikePack(path)) {
      failed += ListPack(path);
      continue;
    }
    std::string line;
    if (!DescribePicture(path, &line)) ++failed;
    PrintReason(path, line);
  }
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
