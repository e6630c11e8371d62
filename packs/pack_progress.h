// Progress of one entry's output, reported to the caller's callback from 0 to
// the total in steps of about kPackProgressStep bytes.
#pragma once

#include <stdint.h>

#include "packs/pack_reader.h"

const uint64_t kPackProgressStep = 64 * 1024;

struct PackProgressReport {
  PackProgress callback;  // may be null
  void* context;
  uint64_t total;
  uint64_t next;  // the output count at which to report again
};

inline PackProgressReport StartProgress(PackProgress callback, void* context, uint64_t total) {
  return PackProgressReport{callback, context, total, 0};
}

// Reports `done` when it reaches the next step or, once, the total; false
// when the callback asks to stop.
inline bool ReportProgress(PackProgressReport& report, uint64_t done) {
  if (report.callback == nullptr || (done < report.next && done != report.total) || report.next == UINT64_MAX)
    return true;
  report.next = done >= report.total ? UINT64_MAX : done + kPackProgressStep;
  return report.callback(done, report.total, report.context) == 0;
}
