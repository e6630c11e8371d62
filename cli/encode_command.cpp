/*
 * Reads artwork into grey levels, turns the levels into a picture file in memory and writes it.
 * RunEncode settles what depends on the command line alone, then hands RunBatch a callback that
 * runs EncodeOne for the input at a given index. EncodeOne reads the levels, has EncodeLevels
 * choose the shape and fill the buffer, and writes only when that succeeded, so a refused input
 * reaches no write. Inputs, output paths and batch items share one index order.
 */
#include "cli/encode_command.h"

#include <string>
#include <vector>

#include "cli/artwork_levels.h"
#include "cli/artwork_reader.h"
#include "cli/batch_runner.h"
#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/messages.h"
#include "cli/output_names.h"
#include "cli/progress_bar.h"
#include "formats/picture_encoder.h"

namespace {

ImageKind KindOf(EncodeKind kind) { return kind == kEncodePid ? Icon : kind == kEncodePsp ? Sprite : Pgd; }

// The options that cannot go together, before any file is read.
bool CheckChoices(const CliOptions& options, std::string* error) {
  const ImageKind kind = KindOf(options.encodeKind);
  if (kind == Pgd) {
    // Only an explicit mask clashes with one bit: kMaskAuto passes, and EncodeLevels then leaves
    // the picture unmasked.
    if (options.encodeDepth == 1 && options.mask == kMaskOn) {
      *error = MaskNeedsTwoBits();
      return false;
    }
    return true;
  }
  if (options.encodeDepth != 2) {
    *error = DepthIsForPgd(kind);
    return false;
  }
  if (options.mask != kMaskAuto) {
    *error = MaskIsForPgd(kind);
    return false;
  }
  return true;
}

// The file the options ask for, made of the artwork's levels. False with
// the reason when the picture cannot be that file.
bool EncodeLevels(ArtworkLevels& levels, const CliOptions& options, std::vector<uint8_t>* encoded,
                  std::string* reason) {
  PictureShape shape;
  shape.kind = KindOf(options.encodeKind);
  shape.depth = shape.kind == Pgd ? options.encodeDepth : 2;
  // With kMaskAuto a single transparent pixel is enough to make a two-bit PGD masked; with none it
  // stays unmasked.
  shape.masked = shape.kind == Pgd && shape.depth == 2 &&
                 (options.mask == kMaskOn || (options.mask == kMaskAuto && levels.transparentPixels > 0));
  shape.width = levels.width;
  shape.height = levels.height;

  if (levels.transparentPixels > 0 &&
      (shape.kind == Icon || (shape.kind == Pgd && shape.depth == 2 && !shape.masked))) {
    *reason = TransparencyRefused(levels.firstTransparent, shape.kind);
    return false;
  }
  // Icons are not widened even with pad set; their width goes to EncodedPictureSize as it is.
  if (options.pad && shape.kind != Icon && shape.width % 8 != 0) {
    // Transparent columns where the picture has transparency, else white.
    const uint8_t white = options.invertLevels ? 0 : 3;
    // Rounds up to the next multiple of 8: a width of 13 gives (13 + 7) / 8 * 8 = 16. The levels
    // themselves are widened, so shape.width has to be taken from them again before the size is
    // worked out.
    PadLevels(&levels, (shape.width + 7) / 8 * 8, ShapeHoldsTransparency(shape) ? kLevelTransparent : white);
    shape.width = levels.width;
  }
  uint64_t size = 0;
  int result = EncodedPictureSize(shape, &size);
  // Here the shape as a whole is refused and no pixel has been looked at, so the message gets
  // position 0, 0.
  if (result != kEncodeOk) {
    *reason = EncodeFailure(result, shape, PixelPosition{0, 0});
    return false;
  }
  // Checked after the shape, so a picture that fails on both counts is refused for its shape.
  if (levels.offLevelGreys > 0 && options.strict) {
    *reason = OffLevelGreysRefused(levels.offLevelGreys, levels.firstOffLevel);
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

// Encodes one input and writes it; a warning for greys between the levels
// once it is written.
WriteOutcome EncodeOne(const std::string& input, const CliOptions& options, const WriteItemOutput& write,
                       std::string* reason) {
  std::vector<uint8_t> encoded;
  ArtworkLevels levels;
  {
    // The inner block frees the file's bytes before encoding starts, as only the levels are needed
    // from there on.
    std::vector<uint8_t> file;
    const bool oneBit = options.encodeKind == kEncodePgd && options.encodeDepth == 1;
    if (!ReadInputFile(input, &file, reason) ||
        !ReadArtworkLevels(file.data(), file.size(), LevelRules{options.invertLevels, oneBit}, &levels,
                           reason))
      return kOutputFailed;
  }
  if (!EncodeLevels(levels, options, &encoded, reason)) return kOutputFailed;
  const OutputPiece piece = {encoded.data(), encoded.size()};
  const WriteOutcome outcome = write(&piece, 1);
  // Under strict such greys were refused in EncodeLevels, so the warning comes only without it,
  // and only for a file that was written.
  if (outcome == kOutputWritten && levels.offLevelGreys > 0) {
    ClearProgress();
    WriteStderr(OffLevelGreysWarning(input, levels.offLevelGreys, levels.firstOffLevel));
  }
  return outcome;
}

}  // namespace

int RunEncode(const CliOptions& options) {
  std::string error;
  OutputPlan plan;
  if (!PlanOutput(options, options.inputs.size() > 1, &plan, &error)) {
    WriteStderr(ProblemLine(error));
    return kExitUsage;
  }
  if (!CheckChoices(options, &error)) {
    WriteStderr(ProblemLine(error));
    return kExitSomeFailed;
  }
  std::vector<OutputSource> sources;
  for (const std::string& input : options.inputs)
    sources.push_back({OutputFolderFor(plan, input, "", ""), BaseName(input)});
  const std::vector<std::string> outputs = OutputPathsFor(plan, sources);
  std::vector<BatchItem> items;
  for (size_t i = 0; i < outputs.size(); ++i) items.push_back({options.inputs[i], outputs[i]});
  const BatchRun run = {"picture",
                        OutputPlace(plan),
                        options.force,
                        options.quiet,
                        /*skipExistingFirst=*/false,
                        /*showProgress=*/false};
  return RunBatch(run, items, 0, [&](size_t i, const WriteItemOutput& write, std::string* reason) {
    return EncodeOne(options.inputs[i], options, write, reason);
  });
}
