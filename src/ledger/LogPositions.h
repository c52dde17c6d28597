// LogPositions carries the positions of an incremental run: where the scan of
// each log begins, from QUILLBAY.POS as the last incremental run left it, and
// where it ended, which the ledger records once the run's outputs are in place.
// A file whose recorded part is unchanged (its length, and the fingerprints of
// its first and last 4 KiB) goes on after that part: the file recorded, known
// by its identity, wherever it now stands among the listed logs, or a file
// with the same bytes under the log's name. When a log's recorded part is no
// longer at its start, the part is looked for where the host's rotation put
// it, and what that file gained after it is read before the log, which is then
// read from its start. A log that a run reads twice is read twice over the
// same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/FileSystem.h"
#include "ledger/PositionFile.h"
#include "scan/ActivityLog.h"
#include "scan/LogRotation.h"
#include "textio/BoardFile.h"

namespace quillbay {

class LogPositions {
 public:
  // Why a log's scan begins where it does.
  enum class Start {
    FirstTime,  // no incremental run recorded a log yet
    New,        // QUILLBAY.POS holds no line for the log
    Continued,  // its recorded part is unchanged: the scan goes on after it
    Shorter,    // the log is shorter than its recorded part
    Changed,    // the recorded part's first or last bytes changed
    Missing,    // the log is not there: the run goes on as if it were empty
    Again,      // the run read the log before, from the same point
  };
  struct Begin {
    Start start = Start::FirstTime;
    std::uint64_t from = 0;
    std::string log;  // the log's name in DOS form: "ACTIVITY.001"
    // Set when the log's recorded part was looked for, as it is not at the
    // start of the file under the log's name: its length and where it stands.
    std::optional<std::uint64_t> recorded;
    LogRotation::Found found;
    // What the run reads before the log, in this order: the predecessor it
    // followed since the last run, and the one its recorded part went to.
    std::vector<LogRotation::Predecessor> before;
  };

  // files must outlive the positions; settled are the positions that the last
  // incremental run left, as the ledger settled them.
  // Each log's name is looked up in board.
  LogPositions(FileSystem& files, BoardFiles& board, std::vector<LogMark> settled)
      : board_(board), rotation_(files), settled_(std::move(settled)) {}
  LogPositions(const LogPositions&) = delete;
  LogPositions& operator=(const LogPositions&) = delete;

  // The logs the run lists, as the system names them: where a log's recorded
  // part may stand after a rotation.
  void setListed(const std::vector<std::string>& names);
  // Sets where the scan of the open log begins, as the system names the log
  // ("ACTIVITY.001"), and finds what is read before it. Reads up to 8 KiB of
  // it, and of each file that may hold its recorded part.
  Begin begin(ActivityLog& log, const std::string& name);
  // Whether an incremental run read the log before (or found it missing), so
  // that it is missing now rather than a mistake in QUILLBAY.DAT.
  bool knows(const std::string& name);
  // The begin of a log that knows() and that is not there: Missing, with what
  // is read before it, or Again.
  Begin missing(const std::string& name);
  // Records where the scan of the open log ended. Reads up to 8 KiB of it.
  void end(ActivityLog& log, const std::string& name);
  // Records a missing log as empty.
  void endMissing(const std::string& name);
  // Scans each predecessor of begin with reader, in order, and records where
  // it ended; scanned is told of each before it is closed. Raises as a scan.
  void readPredecessors(const Begin& begin, ActivityLog& reader, const std::string& name,
                        const std::function<void(ActivityLog&, const DosName&)>& scanned);
  // The positions to record once this run's outputs stand: the logs this run
  // read, in the order first read, then those it did not read, as they were,
  // as many as QUILLBAY.POS holds.
  std::vector<LogMark> recorded() const;
  // The positions as the last incremental run left them.
  const std::vector<LogMark>& settled() const { return settled_; }

  // How a begin reads in the check: "first time: read from its start", ...
  static std::string told(const Begin& begin);

 private:
  // Records where the scan of a predecessor that begin() or missing() gave for
  // the log ended; the last one recorded is the one followed.
  void endPredecessor(ActivityLog& predecessor, const std::string& name);
  struct Read {
    std::uint64_t from;
    std::uint64_t to;
  };
  std::string key(const std::string& name);
  // The settled mark of key's log in role; null when none.
  const LogMark* settledMark(const std::string& key, LogMark::Role role) const;
  // Looks for the recorded part that own holds and for the predecessor
  // followed, as begin and missing do.
  void seek(Begin& begin, const DosName& log, const LogMark* own);

  BoardFiles& board_;
  LogRotation rotation_;
  std::vector<DosName> listed_;
  std::vector<LogMark> settled_;
  std::map<std::string, Read> read_;  // by key, the logs this run read
  std::vector<LogMark> marks_;        // this run's, in the order first read
};

}  // namespace quillbay
