/*
 * Runs a batch item by item, turning each outcome into tallies, messages and finally an exit
 * status. RunItem hands the command's make function a callback bound to that item's path, so the
 * command supplies the pieces while the replace rule and the tally stay here. Failures accumulate
 * across items, and a refused folder ends the loop early.
 */
#include "cli/batch_runner.h"

#include <new>

#include "cli/cli_options.h"
#include "cli/file_system.h"
#include "cli/messages.h"
#include "cli/progress_bar.h"

namespace {

// Makes and writes one item's output.
WriteOutcome RunItem(const BatchRun& run, const BatchItem& item, size_t index, const MakeOutput& make,
                     OutputTally* tally, std::string* folder, std::string* reason) {
  if (run.skipExistingFirst && !run.replace && PathExists(item.output)) {
    ++tally->skipped;
    return kOutputSkipped;
  }
  const WriteItemOutput write = [&](const OutputPiece* pieces, int count) {
    return WriteOutput(item.output, pieces, count, run.replace, tally, folder, reason);
  };
  return make(index, write, reason);
}

}  // namespace

int RunBatch(const BatchRun& run, const std::vector<BatchItem>& items, int failedBefore,
             const MakeOutput& make) {
  int failed = failedBefore;
  OutputTally tally = NoOutputYet();
  // Quiet means no progress at all.
  const bool progress = run.showProgress && !run.quiet;
  if (progress) StartProgress(static_cast<int>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    if (progress) ProgressBeginFile(static_cast<int>(i), items[i].shownName);
    std::string folder, reason;
    // Stays failed when make throws bad_alloc, so the item is still reported and counted below.
    WriteOutcome outcome = kOutputFailed;
    try {
      outcome = RunItem(run, items[i], i, make, &tally, &folder, &reason);
    } catch (const std::bad_alloc&) {
      reason = kOutOfMemory;
    }
    if (outcome == kOutputFolderRefused) {
      // Every later output would fail alike: one line for the folder.
      ReportFailure(folder, reason);
      ++failed;
      break;
    }
    if (outcome == kOutputFailed) {
      ReportFailure(items[i].shownName, reason);
      ++failed;
    }
  }
  if (progress) FinishProgress();
  // Left out when nothing was written or skipped; items not reached after a refused folder are in
  // none of the counts.
  if (!run.quiet && tally.written + tally.skipped > 0)
    WriteStderr(OutputSummary(tally.written, tally.skipped, failed, run.noun, run.place) + "\n");
  // Earlier failures count too: with failedBefore 1, a run whose items all succeed still returns
  // kExitSomeFailed.
  return failed == 0 ? kExitSuccess : kExitSomeFailed;
}
