// CheckRun follows the run's phase script (RunScript) with trials for effects
// and tells what a run would do, without painting a screen: as whom it would
// work (when told), the report it would replace, each log it would read with
// its size and its line and download counts, and each problem it finds, going
// on after one to find the next; its last line says whether a run would finish
// or where it would fail and what QUILLBAY.ERR would then record. It tries
// what the run will write as the run does it and throws the trial away,
// leaving the directory as it found it: QUILLBAY.ERR opened for appending when
// it exists (never created), temporaries made and removed beside it, beside
// the report and beside QUILLBAY.POS. A temporary that a killed run left is
// named, never removed. Warnings about what it reads go to the errors stream,
// as in a run, up to where the run it foresees ends.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/BoardDirectory.h"
#include "host/Clock.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "ledger/Ledger.h"
#include "report/ClockText.h"
#include "run/RunContext.h"
#include "run/RunEffects.h"
#include "run/RunPhase.h"
#include "run/RunScript.h"
#include "run/RunStats.h"
#include "run/SilentProgress.h"

namespace quillbay {

class CheckRun final : private RunEffects {
 public:
  // files, board, clock, stop, out and errors must outlive the check. The
  // clock dates the report that the check writes into nothing, for its size.
  CheckRun(FileSystem& files, BoardDirectory& board, Clock& clock, StopFlag& stop,
           std::ostream& out, std::ostream& errors);

  // With incremental on, the check foresees an incremental run: it tells per
  // log where that run would begin and why, and writes nothing.
  // With history on as well, it tells whether QUILLBAY.HIS is readable.
  void setIncremental(bool incremental, bool history = false) {
    script_.setIncremental(incremental, Ledger::Use::Look, history);
  }
  // The exclusions of the report; request must outlive the check.
  void setRequest(const RankRequest& request) { script_.setRequest(request); }
  // Who a run would work as ("user bbs (uid 1001, gid 1001)"): the check's
  // first line says so. The caller makes the check's trials as that account.
  void setAccount(std::string account) { account_ = std::move(account); }

  // 0 when a run would finish and the check found no problem, 1 when it found
  // any (each is listed), 128 + the signal when a stop signal stopped it.
  int run();
  // The exit status of the run the check foresees (RunSequence's), once run()
  // returned 0 or 1.
  int foreseenStatus() const { return foreseenStatus_; }
  // The figures of the run the check foresees, which ends at its first
  // failure; the status and seconds are the caller's.
  const RunStats& stats() const { return foreseen_ ? *foreseen_ : script_.stats(); }

 private:
  // RunEffects, as trials.
  // Tells whether QUILLBAY.HIS is there and readable; takes the positions of
  // its last night for a missing QUILLBAY.POS. Raises when it is unreadable.
  void openHistory() override;
  void startScreen() override {}
  void titleScreen() override;
  void configRead() override;
  void openReport(ReportWriter& report, const std::string& base,
                  const std::vector<const BoardFile*>& inputs) override;
  void predecessorRead(const LogWalk::Slot& slot, const DosName& file,
                       const ActivityLog::Counts& counts) override;
  void logRead(const LogWalk::Slot& slot, const ActivityLog::Counts* counts,
               const std::string& begin) override;
  void logFailed(const LogWalk::Slot& slot) override;
  std::vector<std::string> commit() override;
  void finished() override {}

  // Tries what a run does to the report's file up to writing it, and names the
  // temporaries that killed runs left beside it. Raises what the run's open
  // would raise.
  void tryReport(const std::string& base, const std::vector<const BoardFile*>& inputs);
  // Opens QUILLBAY.ERR for appending, and closes it, when it exists; else
  // makes a temporary beside it and removes it. Lists a problem when a route
  // could not append to it.
  void tryErrorLog();
  // Tries what the ledger's commit does to QUILLBAY.POS, and whether the
  // report fits in the free space of its file system.
  void tryCommit(ReportWriter& report);
  // Names each temporary that a killed run left in the directory of name.
  void nameLeftovers(const DosName& name);
  // Lists a problem: item's line with the failure's cause. The first failure
  // is where the foreseen run ends: its figures are kept as they are then.
  void problem(const std::string& item, const std::exception& failure, bool endsTheRun = true);
  // "C:\BBS\ACTIVITY.001 (/bbs/activity.001)" for a name the system gives.
  std::string both(const std::string& name);
  std::string both(const DosName& name);
  // One line, escaped, on out_; a warning on errors_, up to the end of the
  // foreseen run.
  void tell(const std::string& line);
  void warn(const std::string& line);

  FileSystem& files_;
  BoardDirectory& board_;
  StopFlag& stop_;
  std::ostream& out_;
  std::ostream& errors_;
  Ledger ledger_;
  ClockText clockText_;
  SilentProgress silent_;
  RunContext context_;
  RunScript script_;
  std::string account_;  // empty: not told
  std::string item_;     // what is being checked, for the line of its failure
  std::vector<std::string> leftoversNamed_;
  bool problems_ = false;
  bool errorLogRefused_ = false;
  std::optional<RunStats> foreseen_;  // set at the first failure a run would meet
  RunPhase failedPhase_ = RunPhase::Startup;
  std::string failedExtension_;
  int foreseenStatus_ = 0;
};

}  // namespace quillbay
