// A progress bar on the console, driven by the plug-in's progress callback.
// The bar grows by one mark per 1/40 of the rows, with no carriage returns,
// so that it reads the same on a terminal and in a log.
#pragma once

#include <windows.h>

struct ConsoleProgress {
  bool quiet;     // draw nothing, only count
  int stopAtRow;  // ask the plug-in to stop after this row; -1 never
  int calls;      // callbacks received
  int lastNum;    // arguments of the latest callback
  int lastDenom;
  int marksDrawn;    // -1 before the bar was started
  bool orderBroken;  // a callback's row did not follow the one before
};

void StartConsoleProgress(ConsoleProgress* progress, bool quiet, int stopAtRow);

// The callback handed to GetPicture; userData is the ConsoleProgress.
int __stdcall ConsoleProgressCallback(int num, int denom, LONG_PTR userData);

// Closes the bar, when one was started.
void FinishConsoleProgress(ConsoleProgress* progress);
