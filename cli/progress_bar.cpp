#include "cli/progress_bar.h"

#include <stdio.h>

#include <new>

#include "cli/file_system.h"
#include "cli/messages.h"

namespace {

const int kBarWidth = 30;
const int kNameWidth = 24;
const int kSteps = 1000;  // the bar is redrawn when it moves by one step

bool progressShown = false;
bool barOnLine = false;
int filesInRun = 0;
int currentFile = 0;
int drawnStep = -1;
std::string currentName;

void Draw(int step) {
  if (!progressShown || (barOnLine && step == drawnStep)) return;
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
  currentFile = filesInRun;
  currentName.clear();
  drawnStep = -1;
  Draw(kSteps);
  WriteStderr("\n");
  barOnLine = false;
  progressShown = false;
}
