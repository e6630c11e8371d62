/*
 * Draws a 40-mark bar on stderr from the plug-in's row callbacks and records whether the rows came
 * in order. The start call resets the record, each callback updates it through userData, and the
 * finish call closes the bar. The record must therefore outlive the plug-in call it is passed to.
 */
#include "console_progress.h"

#include <stdint.h>
#include <stdio.h>

namespace {

const int kBarWidth = 40;

}  // namespace

void StartConsoleProgress(ConsoleProgress* progress, bool quiet, int stopAtRow) {
  *progress = ConsoleProgress{};
  progress->quiet = quiet;
  progress->stopAtRow = stopAtRow;
  // Makes row 0 the expected first callback, since each row must be the last one plus 1.
  progress->lastNum = -1;
  progress->marksDrawn = -1;
}

int __stdcall ConsoleProgressCallback(int num, int denom, LONG_PTR userData) {
  ConsoleProgress* progress = reinterpret_cast<ConsoleProgress*>(userData);
  if (num != progress->lastNum + 1) progress->orderBroken = true;
  progress->calls += 1;
  progress->lastNum = num;
  progress->lastDenom = denom;
  // Rows 0 to denom: the bar is full after row denom.
  int64_t marks = denom > 0 ? static_cast<int64_t>(num) * kBarWidth / denom : kBarWidth;
  // With denom 88, row 44 gives 44 * 40 / 88 = 20 marks.
  if (marks < 0) marks = 0;
  if (marks > kBarWidth) marks = kBarWidth;
  if (!progress->quiet) {
    if (progress->marksDrawn < 0) {
      fputs("  [", stderr);
      progress->marksDrawn = 0;
    }
    for (; progress->marksDrawn < marks; ++progress->marksDrawn) fputc('#', stderr);
    fflush(stderr);
  }
  return progress->stopAtRow >= 0 && num >= progress->stopAtRow ? 1 : 0;
}

void FinishConsoleProgress(ConsoleProgress* progress) {
  if (progress->quiet || progress->marksDrawn < 0) return;
  // A run stopped early is padded with spaces, so the closing bracket keeps its column.
  for (; progress->marksDrawn < kBarWidth; ++progress->marksDrawn) fputc(' ', stderr);
  fprintf(stderr, "] rows 0 to %d of %d\n", progress->lastNum, progress->lastDenom);
}
