// When the progress bar is drawn: not at all for work that ends within
// half a second, then at most a few times a second, and its final state once
// it has shown. Times are milliseconds on a clock that only moves forward.
#pragma once

#include <stdint.h>

// How long a run goes before the bar shows, and the least time between two
// drawings of it.
const int64_t kProgressDelayMs = 500;
const int64_t kProgressIntervalMs = 200;

struct ProgressPace {
  int64_t startMs;  // when the run started
  bool drawn;       // the bar has shown
  int64_t drawnMs;  // when it was last drawn
};

ProgressPace StartPace(int64_t startMs);

// Whether the bar is drawn at `nowMs` (and if so, noted as drawn then): a
// state along the way from kProgressDelayMs after the start on, at least
// kProgressIntervalMs after the last; the `final` state whenever the bar
// has shown.
bool ProgressDue(ProgressPace* pace, int64_t nowMs, bool final);
