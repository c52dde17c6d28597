// ReportRig is the set of doubles a report needs in tests: files in memory, a
// clock fixed at 7 March 1992, 06:05, a screen that counts spinner ticks, the
// report line, the report base DAILYDL and the start time 3:45pm.
#pragma once

#include "report/ReportWriter.h"
#include "testing/FakeClock.h"
#include "testing/MemoryFileSystem.h"
#include "testing/ScriptedKeys.h"
#include "testing/TickCounter.h"

#include <string>

#include "console/ProgressLine.h"
#include "console/Screen.h"
#include "host/StopFlag.h"

namespace quillbay {

struct ReportRig {
  ReportRig() { clock.set({1992, 3, 7, 6, 5, 0, 0}); }
  ReportRig(const ReportRig&) = delete;
  ReportRig& operator=(const ReportRig&) = delete;

  MemoryFileSystem files;
  FakeClock clock;
  TickCounter display;
  StopFlag stop;
  ScriptedKeys keys;
  Screen screen{display, clock, stop, keys};
  ProgressLine reportLine{screen, ProgressLine::Kind::Report};
  std::string reportBase = "DAILYDL";
  std::string time12 = "3:45pm";
  ClockText clockText{clock};
  ReportWriter report{files, clockText, reportLine};
};

}  // namespace quillbay
