// CheckRun reads QUILLBAY.DAT and the activity logs as a run would and tells
// what that run would do, without painting a screen: as whom it would work
// (when told), the report it would replace, each log it would read with its
// size and its line and download counts, and where it would fail and what
// QUILLBAY.ERR would then record. It tries what the run will write as the run
// does it and undoes it, leaving the directory as it found it: QUILLBAY.ERR
// opened for appending when it exists (never created), a temporary made and
// removed beside it when it does not, and one beside the report. Warnings
// about the files it reads go to the errors stream, as in a run.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "host/BoardDirectory.h"
#include "host/Clock.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "ledger/Ledger.h"
#include "ledger/ReplacedOutput.h"
#include "run/BoardHistory.h"
#include "run/LineEndWarning.h"
#include "run/RunDownloads.h"
#include "run/RunPhase.h"
#include "run/RunStats.h"
#include "scan/ActivityLog.h"
#include "scan/LogWalk.h"
#include "textio/TextWriter.h"

namespace quillbay {

class CheckRun {
 public:
  // files, board, stop, out and errors must outlive the check.
  CheckRun(FileSystem& files, BoardDirectory& board, StopFlag& stop, std::ostream& out,
           std::ostream& errors)
      : files_(files),
        stop_(stop),
        out_(out),
        errors_(errors),
        lineEnds_(files),
        ledger_(files, board),
        unwritten_(files) {}
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  // With incremental on, the check foresees an incremental run: it tells per
  // log where that run would begin and why, and writes nothing.
  // With history on as well, it tells whether QUILLBAY.HIS is readable.
  void setIncremental(bool incremental, bool history = false) {
    incremental_ = incremental;
    history_ = incremental && history;
  }
  // The exclusions of the report; request must outlive the check.
  void setRequest(const RankRequest& request);
  // Who a run would work as ("user bbs (uid 1001, gid 1001)"): the check's
  // first line says so. The caller makes the check's trials as that account.
  void setAccount(std::string account) { account_ = std::move(account); }

  // With a clock, the check also writes the report a run would write into
  // nothing, dated by clock, so that its stats give the report's size; clock
  // must outlive the check.
  void setClock(Clock& clock) { clock_ = &clock; }

  // 0 when a run would finish, 1 when it would take an error route or a trial
  // of what it will write fails, 2 when QUILLBAY.POS is damaged or unreadable,
  // 128 + the signal when a stop signal stopped the check.
  int run();
  // The figures of the run the check foresees; the status and seconds are the
  // caller's.
  const RunStats& stats() const { return stats_; }

 private:
  // The steps; each item's line is told once it is known. Raises the failure
  // that a run would meet.
  void steps();
  // Scans the log of one slot as a run would and tells its size and its
  // counts. Raises as a run's open or scan would.
  // Under --incremental, what a rotation made of the log is read before it
  // through predecessor, and a missing log that an earlier run read is told
  // as empty.
  void checkLog(ActivityLog& log, ActivityLog& predecessor, const LogWalk::Slot& slot,
                RunDownloads& downloads);
  // Tells whether QUILLBAY.HIS is there and readable; takes the positions of
  // its last night for a missing QUILLBAY.POS. Raises when it is unreadable.
  void checkHistory();
  // The report's name and whether a run would replace or create it; tries the
  // run's creation of its replacement and throws it away.
  void checkReport(const std::string& reportBase, const LogWalk& walk);
  // Opens QUILLBAY.ERR for appending, and closes it, when it exists; else
  // makes a temporary beside it and removes it. False, with the reason told,
  // when a route could not append to it.
  bool tryErrorLog();
  // "C:\BBS\ACTIVITY.001 (/bbs/activity.001)" for a name the system gives.
  std::string both(const std::string& name);
  // One line, escaped, on out_; a warning on errors_.
  void tell(const std::string& line);
  void warn(const std::string& line);
  // The line-end warning for name, when lfWithoutCr and not given before.
  void warnAboutLineEnds(bool lfWithoutCr, std::string_view name);

  FileSystem& files_;
  StopFlag& stop_;
  std::ostream& out_;
  std::ostream& errors_;
  LineEndWarning lineEnds_;
  RunPhase phase_ = RunPhase::Startup;
  std::string item_;  // what is being checked, for the line of its failure
  std::string reportName_;
  std::string currentExtension_;
  bool incremental_ = false;
  bool history_ = false;
  const RankRequest* request_ = nullptr;
  Ledger ledger_;
  TextWriter unwritten_;  // the report's file, never opened: the check only looks
  std::unique_ptr<ReplacedOutput> reportOutput_;
  LogPositions* positions_ = nullptr;  // set for an incremental check
  Clock* clock_ = nullptr;
  RunStats stats_;
  std::string account_;  // empty: not told
};

}  // namespace quillbay
