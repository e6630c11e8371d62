/*
 * Encodes each input picture into a file of its own. RunEncode first settles what holds for the
 * whole run: the output plan, the kind it yields, whether the options agree, and one output path
 * for each input. RunBatch is then given a callback that leads to EncodeOne, which reads an
 * input's levels, encodes them and hands the bytes to the batch's writer.
 */
#include "cli/encode_command.h"

#include <stdint.h>

#include <string>
#include <vector>

#include "artwork/artwork_encoder.h"
#include "artwork/artwork_reader.h"
#include "cli/batch_runner.h"
#include "cli/file_system.h"
#include "cli/input_files.h"
#include "cli/messages.h"
#include "cli/output_names.h"
#include "cli/progress_bar.h"
#include "formats/picture_encoder.h"

namespace {

// Anything but kEncodePid and kEncodePsp becomes Pgd, so the kind must be settled from the plan
// before this is asked.
ImageKind KindOf(EncodeKind kind) { return kind == kEncodePid ? Icon : kind == kEncodePsp ? Sprite : Pgd; }

// The options that cannot go together, before any file is read.
bool CheckChoices(const CliOptions& options, std::string* error) {
  const ImageKind kind = KindOf(options.encodeKind);
  if (kind == Pgd) {
    // Depth 1 fails only with kMaskOn; with kMaskAuto it passes.
    if (options.encodeDepth == 1 && options.mask == kMaskOn) {
      *error = MaskNeedsTwoBits();
      return false;
    }
    return true;
  }
  // Icons and sprites pass only with depth 2 and kMaskAuto. With both wrong, depth 1 and kMaskOn
  // say, the depth alone is reported.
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

// The values are matched by position, so their order must follow the fields of EncodeChoices.
EncodeChoices ChoicesOf(const CliOptions& options) {
  return EncodeChoices{
      KindOf(options.encodeKind), options.encodeDepth, options.mask, options.pad, options.strict,
      options.invertLevels};
}

// Encodes one input and writes it; once it is written, the notes and
// warnings of what the colour rules did to its pixels.
WriteOutcome EncodeOne(const std::string& input, const CliOptions& options, const WriteItemOutput& write,
                       std::string* reason) {
  const EncodeChoices choices = ChoicesOf(options);
  std::vector<uint8_t> encoded;
  ArtworkLevels levels;
  {
    // The file's bytes are freed at the end of this block, before encoding starts; nothing used
    // later may point into them.
    std::vector<uint8_t> file;
    if (!ReadInputFile(input, &file, reason)) return kOutputFailed;
    ArtworkFailure failure;
    if (!ReadArtworkLevels(file.data(), file.size(), LevelRulesOf(choices), UINT64_MAX, &levels, &failure)) {
      *reason = ArtworkReadFailure(failure);
      return kOutputFailed;
    }
  }
  ArtworkEncoding encoding;
  if (!EncodeArtworkLevels(&levels, choices, &encoded, &encoding)) {
    *reason = ArtworkRefusal(encoding, levels);
    return kOutputFailed;
  }
  const OutputPiece piece = {encoded.data(), encoded.size()};
  const WriteOutcome outcome = write(&piece, 1);
  // An output that was not written gets no notices, and its outcome goes back unchanged.
  if (outcome != kOutputWritten) return outcome;
  // Only the not-grey notice is told of `quiet`; the two warnings do not depend on it.
  std::string notices = NotGreyNotice(input, levels, options.quiet) + MergedGreysWarning(input, levels);
  if (levels.offLevelGreys > 0)
    notices += OffLevelGreysWarning(input, levels.offLevelGreys, levels.firstOffLevel);
  if (!notices.empty()) {
    ClearProgress();
    WriteStderr(notices);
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
  // The kind --kind asks for, or the one file's name tells.
  CliOptions chosen = options;
  chosen.encodeKind = plan.kind;
  if (!CheckChoices(chosen, &error)) {
    WriteStderr(ProblemLine(error));
    return kExitSomeFailed;
  }
  std::vector<OutputSource> sources;
  for (const std::string& input : options.inputs)
    sources.push_back({OutputFolderFor(plan, input, "", ""), BaseName(input)});
  const std::vector<std::string> outputs = OutputPathsFor(plan, sources);
  std::vector<BatchItem> items;
  // Sources were added in input order, so output i belongs to input i; the callback below relies
  // on the same index.
  for (size_t i = 0; i < outputs.size(); ++i) items.push_back({options.inputs[i], outputs[i]});
  const BatchRun run = {"picture",
                        OutputPlace(plan),
                        options.force,
                        options.quiet,
                        /*skipExistingFirst=*/false,
                        /*showProgress=*/false};
  return RunBatch(run, items, 0, [&](size_t i, const WriteItemOutput& write, std::string* reason) {
    return EncodeOne(chosen.inputs[i], chosen, write, reason);
  });
}
