// RunSequence is the whole run: screen set-up, the start time, the title screen,
// QUILLBAY.DAT, the report header, one scan per configured log, the closing part
// of the report, the holds and the farewell. It sets RunPhase before each phase
// and catches every failure once, at the top, to hand it to the error route.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "config/ConfigFile.h"
#include "console/Screen.h"
#include "host/Clock.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "ledger/Ledger.h"
#include "ledger/ReplacedOutput.h"
#include "report/ClockText.h"
#include "report/ReportWriter.h"
#include "run/BulletinOutput.h"
#include "run/ErrorLog.h"
#include "run/LineEndWarning.h"
#include "run/NightHistory.h"
#include "run/RunContext.h"
#include "run/RunDownloads.h"
#include "run/RunStats.h"
#include "scan/ActivityLog.h"
#include "scan/LogWalk.h"

namespace quillbay {

class RunSequence {
 public:
  // Exit status of a run.
  static constexpr int kFinished = 0;  // the report was written and closed
  static constexpr int kRouted = 1;    // an error route wrote its two lines to QUILLBAY.ERR
  static constexpr int kUnrouted = 2;  // a failure with no route, or inside the route

  // files, ledger, clock, stop, screen and errors must outlive the run. The
  // report is put in place by the ledger's commit. errors receives
  // one line per message, control bytes escaped: the cause of a routed failure,
  // the report of a failure that could not be routed.
  RunSequence(FileSystem& files, Ledger& ledger, Clock& clock, StopFlag& stop, Screen& screen,
              std::ostream& errors);
  RunSequence(const RunSequence&) = delete;
  RunSequence& operator=(const RunSequence&) = delete;

  // Runs once and returns the exit status: kFinished, kRouted, kUnrouted, or
  // 128 + the signal when a stop signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
  // stopped it.
  int run();

  // With incremental on, the run lists only what the logs gained since the
  // last incremental run and records where it stopped in QUILLBAY.POS; the
  // ledger is opened first, unless the caller opened it.
  // With history on as well, the run records its night in QUILLBAY.HIS.
  void setIncremental(bool incremental, bool history = false);
  // The exclusions of the report, and for an incremental run with its history
  // the bulletin and its rankings; request must outlive the run.
  void setRequest(const RankRequest& request);

  const RunContext& context() const { return context_; }
  // What the run read and wrote so far; the status and seconds are the caller's.
  const RunStats& stats() const { return stats_; }

 private:
  int runSteps();
  void steps();
  void scanLogs(const LogWalk& walk);
  // Opens the log of slot; false for a missing log that an incremental run
  // read before, which the run reads as empty. Raises as the open does.
  bool openLog(const LogWalk::Slot& slot);
  void closeOpenFiles();
  void closeQuietly();
  // Opens the history; a missing QUILLBAY.POS takes its last night's positions.
  void openHistory();
  // Adds the history, and the bulletin when asked for, to the ledger. Raises
  // before anything is written when the bulletin could not take the place of
  // its file, or would take the report's.
  void addHistory(const LogWalk& walk, const DosName& reportName);
  int routeFailure(const std::exception& failure);
  void say(const std::string& line);
  // The warning for QUILLBAY.DAT or the current log when what was read of it
  // has LF line ends and no CR; once per file.
  void warnAboutLineEnds();
  void warn(const std::string& line);
  // Adds the open log's counts to the stats, once per slot.
  void noteLog(const std::string& name);
  void noteOpenLog();

  FileSystem& files_;
  StopFlag& stop_;
  Screen& screen_;
  std::ostream& errors_;
  ClockText clockText_;
  RunContext context_;
  ConfigFile config_;
  ReportWriter report_;
  RunDownloads downloads_;
  ActivityLog log_;
  ActivityLog predecessor_;  // a file a rotation made of log_, read before it
  ErrorLog errorLog_;
  LineEndWarning lineEnds_;
  Ledger& ledger_;
  bool incremental_ = false;
  std::unique_ptr<ReplacedOutput> reportOutput_;
  LogPositions* positions_ = nullptr;      // set for an incremental run
  std::unique_ptr<NightHistory> history_;  // set for a run that keeps the history
  const RankRequest* request_ = nullptr;
  std::unique_ptr<BulletinOutput> bulletin_;  // set when the run writes the bulletin
  RunStats stats_;
  bool logNoted_ = false;
};

}  // namespace quillbay
