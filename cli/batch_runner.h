// The run of a command that makes one output file for each of its items
// (convert, encode, extract): each item's output made and written in turn,
// every failure reported in one line and counted, the run stopped at a
// folder that takes no files, and a summary line at the end.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/output_file.h"

// One output to make: how messages name what it is made of, and its path.
struct BatchItem {
  std::string shownName;
  std::string output;
};

// Writes one item's output, the pieces one after another; the runner
// counts the outcome.
typedef std::function<WriteOutcome(const OutputPiece* pieces, int count)> WriteItemOutput;

// Makes the output of item `index` and writes it through `write`, whose
// outcome it returns; kOutputFailed with the reason for the user when the
// output cannot be made.
typedef std::function<WriteOutcome(size_t index, const WriteItemOutput& write, std::string* reason)>
    MakeOutput;

struct BatchRun {
  const char* noun;   // what one output is, for the summary: "picture", "entry"
  std::string place;  // where the outputs go, for the summary (OutputPlace)
  bool replace;       // --force: files already there are replaced
  bool quiet;         // no progress bar and no summary line
  // An output that is there already is skipped before its item is made
  // (convert); otherwise it is made and then found there.
  bool skipExistingFirst;
  bool showProgress;  // the progress bar, on a terminal
};

// Makes and writes every item's output in order, after `failedBefore`
// failures that the command reported while it gathered its items; a lack
// of memory fails only the item it met. Returns the exit status.
int RunBatch(const BatchRun& run, const std::vector<BatchItem>& items, int failedBefore,
             const MakeOutput& make);
