/*
 * Compares the caller's clock readings with the start and the last drawing, both kept in
 * ProgressPace; it reads no clock itself.
 */
#include "cli/progress_pace.h"

ProgressPace StartPace(int64_t startMs) { return ProgressPace{startMs, false, 0}; }

bool ProgressDue(ProgressPace* pace, int64_t nowMs, bool final) {
  if (final) return pace->drawn;
  if (nowMs - pace->startMs < kProgressDelayMs) return false;
  if (pace->drawn && nowMs - pace->drawnMs < kProgressIntervalMs) return false;
  pace->drawn = true;
  pace->drawnMs = nowMs;
  return true;
}
