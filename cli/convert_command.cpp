#include "cli/convert_command.h"

#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/bmp_encode.h"
#include "cli/decode_picture.h"
#include "cli/input_files.h"
#include "cli/output_file.h"
#include "cli/output_names.h"
#include "cli/png_encode.h"
#include "cli/progress_bar.h"

namespace {

void ReportFailure(const std::string& name, const std::string& reason) {
  ClearProgress();
  fprintf(stderr, "dravello: %s: %s\n", name.c_str(), reason.c_str());
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool ConvertOne(const std::string& input, const std::string& output, const CliOptions& options,
                OutputFormat format, std::string* reason) {
  if (!options.force && Exists(output)) {
    *reason = output + " already exists (use --force to replace it)";
    return false;
  }
  DecodedPicture picture;
  if (!DecodePicture(input, ProgressRow, 0, &picture, reason)) return false;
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
  bool several = options.inputs.size() > 1;
  for (const std::string& input : options.inputs) several = several || IsFolder(input);

  OutputPlan plan;
  std::string error;
  bool usageFault = false;
  if (!PlanOutput(options, several, &plan, &error, &usageFault)) {
    fprintf(stderr, "dravello: %s\n", error.c_str());
    return usageFault ? kExitUsage : kExitSomeFailed;
  }

  std::vector<std::string> files;
  int failed = ExpandInputs(options.inputs, &files, ReportFailure);
  const std::vector<std::string> outputs = OutputPathsFor(plan, files);
  StartProgress(static_cast<int>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& input = files[i];
    ProgressBeginFile(static_cast<int>(i), input);
    std::string reason;
    if (ConvertOne(input, outputs[i], options, plan.format, &reason)) continue;
    ReportFailure(input, reason);
    ++failed;
  }
  FinishProgress();
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
