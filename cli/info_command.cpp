#include "cli/info_command.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "cli/decode_picture.h"
#include "cli/input_files.h"
#include "formats/image_kind.h"
#include "formats/probe_image.h"
#include "platform/platform.h"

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

// False with the reason when `path` is no picture.
bool DescribePicture(const std::string& path, std::string* line) {
  if (CannotBeRead(path, line)) return false;
  // An empty file passes as a sprite of width 0, which cannot be converted.
  if (ProbeImage(AnsiPath(path.c_str()), nullptr, 0) == kNotRecognised || CurrentImage.width <= 0 ||
      CurrentImage.height <= 0) {
    *line = kNotAPicture;
    return false;
  }
  // A sprite's transparency bits work as its mask.
  const bool masked = CurrentImageMasked() || CurrentKind() == Sprite;
  char text[96];
  snprintf(text, sizeof text, "%s %dx%d, %d-bit, %s", KindName(CurrentKind()), CurrentImage.width,
           CurrentImage.height, CurrentImage.depth, masked ? "masked" : "unmasked");
  *line = text;
  return true;
}

}  // namespace

int RunInfo(const CliOptions& options) {
  ApplyRecognitionSettings(options);
  std::vector<std::string> files;
  int failed = ExpandInputs(options.inputs, &files, PrintReason);
  for (const std::string& path : files) {
    std::string line;
    if (!DescribePicture(path, &line)) ++failed;
    PrintReason(path, line);
  }
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
