// LogPositions carries the positions of an incremental run: where the scan of
// each log begins, from QUILLBAY.POS as the last incremental run left it, and
// where it ended, which the ledger records once the run's outputs are in place.
// A log whose recorded part is unchanged (its length, and the fingerprints of
// its first and last 4 KiB) goes on after that part; any other log is read from
// its start. A log that a run reads twice is read twice over the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/FileSystem.h"
#include "ledger/PositionFile.h"
#include "scan/ActivityLog.h"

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
    Again,      // the run read the log before, from the same point
  };
  struct Begin {
    Start start = Start::FirstTime;
    std::uint64_t from = 0;
  };

  // files must outlive the positions; settled are the positions that the last
  // incremental run left, as the ledger settled them.
  LogPositions(FileSystem& files, std::vector<LogMark> settled)
      : files_(files), settled_(std::move(settled)) {}
  LogPositions(const LogPositions&) = delete;
  LogPositions& operator=(const LogPositions&) = delete;

  // Sets where the scan of the open log begins, as the system names the log
  // ("ACTIVITY.001"). Reads up to 8 KiB of it.
  Begin begin(ActivityLog& log, const std::string& name);
  // Records where the scan of the open log ended. Reads up to 8 KiB of it.
  void end(ActivityLog& log, const std::string& name);
  // The positions to record once this run's outputs stand: the logs this run
  // read, in the order first read, then those it did not read, as they were.
  std::vector<LogMark> recorded() const;
  // The positions as the last incremental run left them.
  const std::vector<LogMark>& settled() const { return settled_; }

  // How a begin reads in the check: "first time: read from its start", ...
  static std::string told(const Begin& begin);

 private:
  struct Read {
    std::uint64_t from;
    std::uint64_t to;
  };
  std::string key(const std::string& name);

  FileSystem& files_;
  std::vector<LogMark> settled_;
  std::map<std::string, Read> read_;  // by key, the logs this run read
  std::vector<LogMark> marks_;        // this run's, in the order first read
};

}  // namespace quillbay
