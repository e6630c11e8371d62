#include "cli/progress_bar.h"

#include <stdio.h>

#include <chrono>
#include <new>

#include "cli/file_system.h"
#include "cli/messages.h"
#include "cli/progress_pace.h"

namespace {

const int kBarWidth = 30;
const int kNameWidth = 24;
const int kSteps = 1000;  // the bar moves by steps of a thousandth

// The run's time counts from the program's start: reading the inputs is
// part of the wait.
const std::chrono::steady_clock::time_point kProgramStart = std::chrono::steady_clock::now();

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               kProgramStart)
      .count();
}

bool progressShown = false;
ProgressPace pace = StartPace(0);
bool barOnLine = false;
int filesInRun = 0;
int currentFile = 0;
int drawnStep = -1;
std::string currentName;

// Draws the bar at `step` when it is due; the final state when it has shown.
void Draw(int step, bool final = false) {
  if (!progressShown || (!final && barOnLine && step == drawnStep)) return;
  if (!ProgressDue(&pace, NowMs(), final)) return;
  drawnStep = step;
  const int filled = step * kBarWidth / kSteps;
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kBarWidth] = '\0';
  std::string name = currentName;
  if (name.size() > static_cast<size_t>(kNameWidth)) {
    name = "..." + name.substr(name.size() - (kNameWidth - 3));
  }
  const int shownFile = currentFile < filesInRun ? currentFile + 1 : filesInRun;
  char line[96];
  snprintf(line, sizeof line, "\r[%s] %3d%%  %d/%d  ", bar, step / 10, shownFile, filesInRun);
  if (name.size() < static_cast<size_t>(kNameWidth)) name.resize(static_cast<size_t>(kNameWidth), ' ');
  WriteStderr(line + name);
  barOnLine = true;
}

// Overall progress: whole files done plus the share of the current one.
int StepFor(int file, double fraction) {
  if (filesInRun <= 0) return kSteps;
  double share = (file + fraction) / filesInRun;
  if (share > 1) share = 1;
  return static_cast<int>(share * kSteps);
}

}  // namespace

void StartProgress(int fileCount) {
  progressShown = StderrIsTerminal();
  pace = StartPace(0);
  barOnLine = false;
  filesInRun = fileCount;
  currentFile = 0;
  drawnStep = -1;
  currentName.clear();
}

void ProgressBeginFile(int index, const std::string& name) {
  currentFile = index;
  currentName = name;
  drawnStep = -1;
  Draw(StepFor(index, 0));
}

int ProgressRow(int num, int denom, void*) {
  const double fraction = denom > 0 ? static_cast<double>(num + 1) / (denom + 1) : 1.0;
  // Called from within the core's conversion, which nothing may leave by
  // an exception: without memory to draw with, the bar waits.
  try {
    Draw(StepFor(currentFile, fraction));
  } catch (const std::bad_alloc&) {
  }
  return 0;  // never asks the conversion to stop
}

void ClearProgress() {
  if (!progressShown || !barOnLine) return;
  WriteStderr("\r\033[K");
  barOnLine = false;
}

void ReportFailure(const std::string& name, const std::string& reason) {
  ClearProgress();
  WriteStderr(FailureLine(name, reason));
}

void FinishProgress() {
  if (!progressShown) return;
  progressShown = pace.drawn;
  if (progressShown) {
    currentFile = filesInRun;
    currentName.clear();
    Draw(kSteps, /*final=*/true);
    WriteStderr("\n");
  }
  barOnLine = false;
  progressShown = false;
}
