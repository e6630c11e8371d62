// The progress bar of a conversion run, drawn on stderr when it is a
// terminal and the run takes noticeable time (progress_pace.h says when).
// It moves with the files done and, within a file, with the rows the
// conversion reports.
#pragma once

#include <stdint.h>

#include <string>

// Starts a run of `fileCount` files; the bar shows only when stderr is a
// terminal.
void StartProgress(int fileCount);
// File `index` (0 first) named `name` begins.
void ProgressBeginFile(int index, const std::string& name);
// The conversion's progress callback: row `num` of rows 0 to `denom` is done.
int ProgressRow(int num, int denom, void* context);
// Takes the bar off the line so that a message can be printed; the next
// update draws it again.
void ClearProgress();
// One line on stderr for `name` that failed: "dravello: NAME: REASON", with
// the bar taken off the line first and what stdout holds written before it.
void ReportFailure(const std::string& name, const std::string& reason);
// The run is over: a bar that has shown shows every file done, and the line
// ends.
void FinishProgress();
