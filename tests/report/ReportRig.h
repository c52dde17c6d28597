// ReportRig is the set of doubles a report needs in tests: files in memory, a
// clock fixed at 7 March 1992, 06:05, a screen that counts spinner ticks, and a
// run context whose report base is DAILYDL and whose start time is 3:45pm.
#pragma once

#include "TickCounter.h"
#include "platform/FakeClock.h"
#include "platform/MemoryFileSystem.h"
#include "report/ReportWriter.h"

namespace quillbay {

struct ReportRig {
  ReportRig() {
    clock.set({1992, 3, 7, 6, 5, 0, 0});
    context.ReportBase = "DAILYDL";
    context.Time12 = "3:45pm";
  }
  ReportRig(const ReportRig&) = delete;
  ReportRig& operator=(const ReportRig&) = delete;

  MemoryFileSystem files;
  FakeClock clock;
  TickCounter display;
  Screen screen{display, clock};
  RunContext context{screen};
  ClockText clockText{clock};
  ReportWriter report{files, clockText, context};
};

}  // namespace quillbay
