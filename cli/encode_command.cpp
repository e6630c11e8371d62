#include "cli/encode_command.h"

#include <string.h>
#include <strings.h>

#include <new>
#include <string>
#include <vector>

#include "cli/artwork_levels.h"
#include "cli/artwork_reader.h"
#include "cli/decode_picture.h"
#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/messages.h"
#include "cli/output_file.h"
#include "cli/output_names.h"
#include "cli/progress_bar.h"
#include "formats/picture_encoder.h"

namespace {

const char* ExtensionOf(EncodeKind kind) {
  return kind == kEncodePid ? ".pid" : kind == kEncodePsp ? ".psp" : ".pgd";
}

const char* KindWords(EncodeKind kind) {
  return kind == kEncodePid ? "a PID icon" : kind == kEncodePsp ? "a PSP sprite" : "a PGD picture";
}

// The options that cannot go together, before any file is read.
bool CheckChoices(const CliOptions& options, std::string* error) {
  if (options.encodeKind == kEncodePgd) {
    if (options.encodeDepth == 1 && options.mask == kMaskOn) {
      *error = "--mask on needs --depth 2: a 1-bit PGD has no mask plane";
      return false;
    }
    return true;
  }
  if (options.encodeDepth != 2) {
    *error = std::string("--depth 1 is for PGD pictures: ") + KindWords(options.encodeKind) +
             " has 2 bits a pixel";
    return false;
  }
  if (options.mask != kMaskAuto) {
    *error = options.encodeKind == kEncodePid
                 ? "--mask is for PGD pictures: a PID icon has no transparency"
                 : "--mask is for PGD pictures: a PSP sprite always has transparency";
    return false;
  }
  return true;
}

const char kTransparentWhy[] = " is transparent (a colour that is no grey, or alpha below half)";

// The file the options ask for, made of the artwork's levels. False with
// the reason when the picture cannot be that file.
bool EncodeLevels(ArtworkLevels& levels, const CliOptions& options, std::vector<uint8_t>* encoded,
                  std::string* reason) {
  PictureShape shape;
  shape.kind = options.encodeKind == kEncodePid ? Icon : options.encodeKind == kEncodePsp ? Sprite : Pgd;
  shape.depth = shape.kind == Pgd ? options.encodeDepth : 2;
  shape.masked = shape.kind == Pgd && shape.depth == 2 &&
                 (options.mask == kMaskOn || (options.mask == kMaskAuto && levels.transparentPixels > 0));
  shape.width = levels.width;
  shape.height = levels.height;

  if (levels.transparentPixels > 0 && shape.kind == Icon) {
    *reason = "pixel " + PositionText(levels.firstTransparent) + kTransparentWhy +
              ", and a PID icon has no transparency";
    return false;
  }
  if (levels.transparentPixels > 0 && shape.kind == Pgd && shape.depth == 2 && !shape.masked) {
    *reason = "pixel " + PositionText(levels.firstTransparent) + kTransparentWhy +
              ", and --mask off leaves no mask plane";
    return false;
  }
  if (options.pad && shape.kind != Icon && shape.width % 8 != 0) {
    // Transparent columns where the picture has transparency, else white.
    const uint8_t white = options.invertLevels ? 0 : 3;
    PadLevels(&levels, (shape.width + 7) / 8 * 8, ShapeHoldsTransparency(shape) ? kLevelTransparent : white);
    shape.width = levels.width;
  }
  uint64_t size = 0;
  int result = EncodedPictureSize(shape, &size);
  if (result != kEncodeOk) {
    *reason = EncodeFailure(result, shape, PixelPosition{0, 0});
    return false;
  }
  if (levels.offLevelGreys > 0 && options.strict) {
    *reason = std::to_string(levels.offLevelGreys) +
              " pixels are greys between the four levels (the first at " +
              PositionText(levels.firstOffLevel) + "); without --strict each is taken to the nearest level";
    return false;
  }
  encoded->assign(static_cast<size_t>(size), 0);
  PixelPosition where = {0, 0};
  result = EncodePicture(shape, PictureLevels{levels.levels.data(), static_cast<uint64_t>(levels.width)},
                         encoded->data(), encoded->size(), &where);
  if (result != kEncodeOk) {
    *reason = EncodeFailure(result, shape, where);
    return false;
  }
  return true;
}

// Encodes one input and writes it (or skips it when its output is there
// already). kOutputFailed with the reason for an input that is refused.
WriteOutcome EncodeOne(const std::string& input, const std::string& output, const CliOptions& options,
                       OutputTally* tally, std::string* folder, std::string* reason) {
  std::vector<uint8_t> encoded;
  ArtworkLevels levels;
  {
    std::vector<uint8_t> file;
    const bool oneBit = options.encodeKind == kEncodePgd && options.encodeDepth == 1;
    if (!ReadInputFile(input, &file, reason) ||
        !ReadArtworkLevels(file.data(), file.size(), LevelRules{options.invertLevels, oneBit}, &levels,
                           reason))
      return kOutputFailed;
  }
  if (!EncodeLevels(levels, options, &encoded, reason)) return kOutputFailed;
  const OutputPiece piece = {encoded.data(), encoded.size()};
  const WriteOutcome outcome = WriteOutput(output, &piece, 1, options.force, tally, folder, reason);
  if (outcome == kOutputWritten && levels.offLevelGreys > 0) {
    ClearProgress();
    WriteStderr("dravello: " + input + ": warning: " + std::to_string(levels.offLevelGreys) +
                " pixels are greys between the four levels (the first at " +
                PositionText(levels.firstOffLevel) + "), each taken to the nearest\n");
  }
  return outcome;
}

bool EndsWith(const std::string& text, const char* ending) {
  const size_t length = strlen(ending);
  return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, ending) == 0;
}

// Where the pictures go, as convert decides it: beside their files, into the
// -o folder (made with its parents when the first picture is written), or
// to the -o file for a single input, a name ending in the kind's extension.
bool PlanEncodeOutput(const CliOptions& options, OutputPlan* plan, std::string* error) {
  plan->mode = kOutputBesideSources;
  plan->format = kFormatFromName;
  if (!options.outputGiven) return true;
  const std::string& output = options.output;
  const std::string extension = ExtensionOf(options.encodeKind);
  const PathKind kind = KindOfPath(output);
  if (kind == kPathFolder || IsPathSeparator(output.back()) || !EndsWith(output, extension.c_str())) {
    std::string bare = output;
    while (bare.size() > 1 && IsPathSeparator(bare.back())) bare.pop_back();
    if (kind != kPathFolder && KindOfPath(bare) != kPathMissing) {
      *error =
          "-o must name a folder here (or a file ending in " + extension + "), and '" + bare + "' is a file";
      return false;
    }
    plan->mode = kOutputIntoFolder;
    plan->folder = output;
    return true;
  }
  if (options.inputs.size() > 1) {
    *error = "-o '" + output + "' names one file, and several pictures are encoded: name a folder";
    return false;
  }
  plan->mode = kOutputOneFile;
  plan->file = output;
  return true;
}

std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::vector<std::string> OutputPaths(const OutputPlan& plan, const CliOptions& options) {
  const std::string extension = ExtensionOf(options.encodeKind);
  std::vector<std::string> outputs;
  for (const std::string& input : options.inputs) {
    const std::string name = WithoutExtension(BaseName(input)) + extension;
    if (plan.mode == kOutputOneFile) {
      outputs.push_back(plan.file);
    } else if (plan.mode == kOutputIntoFolder) {
      outputs.push_back(JoinPath(plan.folder, name));
    } else {
      outputs.push_back(FolderOf(input) + name);
    }
  }
  MakePathsDistinct(&outputs);
  return outputs;
}

}  // namespace

int RunEncode(const CliOptions& options) {
  std::string error;
  OutputPlan plan;
  if (!PlanEncodeOutput(options, &plan, &error)) {
    WriteStderr("dravello: " + error + "\n");
    return kExitUsage;
  }
  if (!CheckChoices(options, &error)) {
    WriteStderr("dravello: " + error + "\n");
    return kExitSomeFailed;
  }
  const std::vector<std::string> outputs = OutputPaths(plan, options);
  OutputTally tally = NoOutputYet();
  int failed = 0;
  for (size_t i = 0; i < options.inputs.size(); ++i) {
    std::string folder, reason;
    WriteOutcome outcome = kOutputFailed;
    try {
      outcome = EncodeOne(options.inputs[i], outputs[i], options, &tally, &folder, &reason);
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
      ReportFailure(options.inputs[i], reason);
      ++failed;
    }
  }
  tally.failed = failed;
  if (!options.quiet && tally.written + tally.skipped > 0)
    WriteStderr(OutputSummary(tally, "picture", OutputPlace(plan)) + "\n");
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
