// RunSequence is a run for real: it follows the phase script (RunScript) with
// the screen painted, the report opened and put in place by the ledger, and
// the holds and the farewell at the end, and catches every failure once, at
// the top, to hand it to the error route of the phase in force.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "console/ProgressLine.h"
#include "console/Screen.h"
#include "host/Clock.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "ledger/Ledger.h"
#include "report/ClockText.h"
#include "run/ErrorLog.h"
#include "run/RunContext.h"
#include "run/RunEffects.h"
#include "run/RunScript.h"
#include "run/RunStats.h"

namespace quillbay {

class RunSequence final : private RunEffects {
 public:
  // Exit status of a run.
  static constexpr int kFinished = 0;  // the report was written and closed
  static constexpr int kRouted = 1;    // an error route wrote its two lines to QUILLBAY.ERR
  static constexpr int kUnrouted = 2;  // a failure with no route, or inside the route

  // files, ledger, clock, stop, screen and errors must outlive the run. The
  // report is put in place by the ledger's commit. errors receives one line
  // per message, control bytes escaped: the cause of a routed failure, the
  // report of a failure that could not be routed, the warnings.
  RunSequence(FileSystem& files, Ledger& ledger, Clock& clock, StopFlag& stop, Screen& screen,
              std::ostream& errors);

  // Runs once and returns the exit status: kFinished, kRouted, kUnrouted, or
  // 128 + the signal when a stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
  // stopped it.
  int run();

  // With incremental on, the run lists only what the logs gained since the
  // last incremental run and records where it stopped in QUILLBAY.POS; the
  // ledger is opened first, unless the caller opened it.
  // With history on as well, the run records its night in QUILLBAY.HIS.
  void setIncremental(bool incremental, bool history = false) {
    script_.setIncremental(incremental, Ledger::Use::Run, history);
  }
  // The exclusions of the report, and for an incremental run with its history
  // the bulletin and its rankings; request must outlive the run.
  void setRequest(const RankRequest& request) { script_.setRequest(request); }

  const RunContext& context() const { return context_; }
  // What the run read and wrote so far; the status and seconds are the caller's.
  const RunStats& stats() const { return script_.stats(); }

 private:
  int runScript();
  int routeFailure(const std::exception& failure);
  void say(const std::string& line);

  // RunEffects, for real.
  void openHistory() override { script_.openHistory(); }
  void startScreen() override;
  void titleScreen() override;
  void configRead() override {}
  void openReport(ReportWriter& report, const std::string& base,
                  const std::vector<const BoardFile*>& inputs) override;
  void predecessorRead(const LogWalk::Slot&, const DosName&, const ActivityLog::Counts&) override {}
  void logRead(const LogWalk::Slot&, const ActivityLog::Counts*, const std::string&) override {}
  void logFailed(const LogWalk::Slot&) override { throw; }
  std::vector<std::string> commit() override { return ledger_.commit(); }
  void finished() override;

  Screen& screen_;
  std::ostream& errors_;
  Ledger& ledger_;
  ClockText clockText_;
  ProgressLine configLine_;
  ProgressLine logLine_;
  ProgressLine reportLine_;
  RunContext context_;
  ErrorLog errorLog_;
  RunScript script_;
};

}  // namespace quillbay
