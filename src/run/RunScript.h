// RunScript is the one script of a run's phases, which a run and the check
// both follow: the start time, QUILLBAY.DAT, the report header, one scan per
// configured log (each log's predecessors first under --incremental), the
// closing part of the report and its commit. It sets RunPhase before each
// phase; whatever the run does for real and the check only tries goes through
// RunEffects. A failure is raised to the caller, which routes it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/ConfigFile.h"
#include "history/HistoryNights.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "ledger/Ledger.h"
#include "ledger/ReplacedOutput.h"
#include "report/ClockText.h"
#include "report/ReportWriter.h"
#include "run/BulletinOutput.h"
#include "run/LineEndWarning.h"
#include "run/NightHistory.h"
#include "run/RunContext.h"
#include "run/RunDownloads.h"
#include "run/RunEffects.h"
#include "run/RunStats.h"
#include "scan/ActivityLog.h"
#include "scan/LogWalk.h"
#include "textio/BoardFile.h"

namespace quillbay {

class RunScript {
 public:
  using Warn = std::function<void(const std::string& line)>;

  // Every reference must outlive the script. warn takes each warning line,
  // not escaped.
  RunScript(FileSystem& files, Ledger& ledger, StopFlag& stop, ClockText& clockText,
            RunContext& context, RunEffects& effects, Warn warn);
  RunScript(const RunScript&) = delete;
  RunScript& operator=(const RunScript&) = delete;

  // With incremental on, the script lists only what the logs gained since the
  // last incremental run; the ledger is opened for use first, unless the caller
  // opened it. With history on as well, the night is kept in QUILLBAY.HIS: by
  // a run's NightHistory, an output of its ledger (the check only looks).
  void setIncremental(bool incremental, Ledger::Use use, bool history = false);
  // The exclusions of the report, and for a run that keeps the history the
  // bulletin and its rankings; request must outlive the script.
  void setRequest(const RankRequest& request);
  // Opens the run's history; a missing QUILLBAY.POS takes its last night's
  // positions.
  void openHistory();
  // For a missing QUILLBAY.POS: the positions that last, the history's last
  // night, recorded, with the warning that says so. Nothing when QUILLBAY.POS
  // was found or the history holds no night.
  void takePositionsOf(const std::optional<HistoryNights::Last>& last);

  // Plays the phases in order; raises the failure that ends the run.
  void play();
  // After a failure: the open log's figures join the stats, once per slot.
  void noteOpenLog();
  // The line-end warnings of what was read, each file's once.
  void warnAboutLineEnds();
  // Closes every file still open; raises as a close does.
  void closeOpenFiles();
  // Closes every file still open, each even when another's close raises.
  void closeQuietly();
  // Closes the log and its predecessor, each even when the other's close raises.
  void closeLogs();
  // Ends the warnings about names, after the last name.
  void finishNames() { downloads_.finish(); }

  ReportWriter& report() { return report_; }
  // The board's files, each made once.
  BoardFiles& board() { return board_; }
  const RunStats& stats() const { return stats_; }
  // The positions of an incremental run, once the report is open; null otherwise.
  LogPositions* positions() { return positions_; }

 private:
  void readConfig();
  void openReport(const LogWalk& walk);
  // Adds the history, and the bulletin when asked for, to the ledger. Raises
  // before anything is written when the bulletin could not take the place of
  // its file, or would take the report's.
  void addHistory(const LogWalk& walk, const DosName& reportName);
  void scanLogs(const LogWalk& walk);
  void scanLog(const LogWalk::Slot& slot);
  // Opens the slot's log; false for a log that an incremental run knows and
  // that is missing now, which is read as empty.
  bool openLog(const LogWalk::Slot& slot);
  void warn(const std::string& line) {
    if (!line.empty()) warn_(line);
  }

  FileSystem& files_;
  StopFlag& stop_;
  Ledger& ledger_;
  ClockText& clockText_;
  RunContext& context_;
  RunEffects& effects_;
  Warn warn_;
  BoardFiles& board_;  // the ledger's
  ConfigFile config_;
  ReportWriter report_;
  RunDownloads downloads_;
  ActivityLog log_;
  ActivityLog predecessor_;
  LineEndWarning lineEnds_;
  bool incremental_ = false;
  bool keepsHistory_ = false;
  Ledger::Use use_ = Ledger::Use::Run;
  std::unique_ptr<ReplacedOutput> reportOutput_;
  LogPositions* positions_ = nullptr;
  std::unique_ptr<NightHistory> history_;  // set for a run that keeps the history
  const RankRequest* request_ = nullptr;
  std::unique_ptr<BulletinOutput> bulletin_;  // set when the run writes the bulletin
  RunStats stats_;
  bool logNoted_ = false;
};

}  // namespace quillbay
