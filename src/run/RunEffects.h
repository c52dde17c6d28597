// RunEffects is what differs between a run and the check, which follow one
// phase script (RunScript): the run paints its screen, opens and puts in place
// its outputs for real and ends with the holds and the farewell; the check
// tries each of those effects and throws the trial away, tells a line per item,
// and goes on after a problem to list the next.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "host/DosName.h"
#include "report/ReportWriter.h"
#include "scan/ActivityLog.h"
#include "scan/LogWalk.h"

namespace quillbay {

class RunEffects {
 public:
  RunEffects() = default;
  RunEffects(const RunEffects&) = delete;
  RunEffects& operator=(const RunEffects&) = delete;
  virtual ~RunEffects() = default;

  // Once the ledger is open, for a run that keeps the history: the run opens
  // it (RunScript::openHistory); the check tells whether it is readable.
  virtual void openHistory() = 0;
  // Before the start time is taken: the screen set-up.
  virtual void startScreen() = 0;
  // After it: the title screen and the status window.
  virtual void titleScreen() = 0;
  // QUILLBAY.DAT was read and closed.
  virtual void configRead() = 0;
  // Opens report as the new report of base, which may not replace any of
  // inputs. The run raises as ReportWriter::open does; the check tries that
  // open, lists a problem, and writes into nothing.
  virtual void openReport(ReportWriter& report, const std::string& base,
                          const std::vector<const BoardFile*>& inputs) = 0;
  // The part of a predecessor of slot's log that was read before the log.
  virtual void predecessorRead(const LogWalk::Slot& slot, const DosName& file,
                               const ActivityLog::Counts& counts) = 0;
  // Slot's log was read (counts null for a log that is missing and read as
  // empty); begin tells where an incremental run began it, empty otherwise.
  virtual void logRead(const LogWalk::Slot& slot, const ActivityLog::Counts* counts,
                       const std::string& begin) = 0;
  // Called inside the handler of a failure of slot's log: the run raises it
  // again; the check lists it and the script goes on with the next slot.
  virtual void logFailed(const LogWalk::Slot& slot) = 0;
  // Puts the finished report in place through the ledger (the run) or tries
  // what that would meet (the check). Returns warnings, not prefixed.
  virtual std::vector<std::string> commit() = 0;
  // The end of a run that finished: the holds and the farewell.
  virtual void finished() = 0;
};

}  // namespace quillbay
