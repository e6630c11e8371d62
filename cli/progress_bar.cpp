#include "cli/progress_bar.h"

#include <stdio.h>
#include <unistd.h>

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
  fprintf(stderr, "\r[%s] %3d%%  %d/%d  %-*s", bar, step / 10, shownFile, filesInRun, kNameWidth,
          name.c_str());
  fflush(stderr);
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
  progressShown = isatty(STDERR_FILENO) == 1;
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
  Draw(StepFor(currentFile, fraction));
  return 0;  // never asks the conversion to stop
}

void ClearProgress() {
  if (!progressShown || !barOnLine) return;
  fprintf(stderr, "\r\033[K");
  fflush(stderr);
  barOnLine = false;
}

void ReportFailure(const std::string& name, const std::string& reason) {
  ClearProgress();
  fflush(stdout);
  fprintf(stderr, "dravello: %s: %s\n", name.c_str(), reason.c_str());
}

void FinishProgress() {
  if (!progressShown) return;
  currentFile = filesInRun;
  currentName.clear();
  drawnStep = -1;
  Draw(kSteps);
  fputc('\n', stderr);
  fflush(stderr);
  barOnLine = false;
  progressShown = false;
}
