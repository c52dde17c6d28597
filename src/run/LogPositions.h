// LogPositions carries the positions of an incremental run: where the scan of
// each log begins, from QUILLBAY.POS as the last incremental run left it, and
// where it ended, which QUILLBAY.POS records once the run's report is in place.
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
#include <vector>

#include "host/FileSystem.h"
#include "report/ReportWriter.h"
#include "scan/ActivityLog.h"
#include "scan/LogRotation.h"
#include "scan/PositionFile.h"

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

  // files must outlive the positions.
  explicit LogPositions(FileSystem& files) : files_(files), rotation_(files) {}
  LogPositions(const LogPositions&) = delete;
  LogPositions& operator=(const LogPositions&) = delete;

  // Reads QUILLBAY.POS; raises as PositionFile::read does.
  void load();
  // The cause line ("quillbay: cannot read ...") when QUILLBAY.POS of files
  // is damaged or cannot be read; empty when it reads, or is not there.
  static std::string unreadable(FileSystem& files);
  // Keeps incremental runs of one board from overlapping: QUILLBAY.DAT of files,
  // which no run replaces, is held locked while the returned file lives. Waits
  // while another run holds it, and raises when that lasts too long. Null when
  // QUILLBAY.DAT cannot be opened: the run then fails on it as any run does.
  static std::unique_ptr<File> holdBoard(FileSystem& files);
  // Settles what a killed run left pending: its positions count when the
  // report in place is the one they belong to. Reads that report.
  void settle(const DosName& report);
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
  // Records where the scan of a predecessor that begin() or missing() gave for
  // the log ended; the last one recorded is the one followed.
  void endPredecessor(ActivityLog& predecessor, const std::string& name);
  // Records a missing log as empty.
  void endMissing(const std::string& name);
  // Scans each predecessor of begin with reader, in order, and records where
  // it ended; scanned is told of each before it is closed. Raises as a scan.
  void readPredecessors(const Begin& begin, ActivityLog& reader, const std::string& name,
                        const std::function<void(ActivityLog&, const DosName&)>& scanned);
  // Puts the finished report in place and records the run's positions, so that
  // after a kill at any moment the next run knows which report stands: the new
  // positions go first as pending with the report's mark, then the report, then
  // the positions alone. Raises when the report did not get in place; returns
  // the warning for a last step that failed after it did (empty otherwise).
  std::string commit(ReportWriter& report, const DosName& reportName);

  // How a begin reads in the check: "first time: read from its start", ...
  static std::string told(const Begin& begin);

 private:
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
  std::vector<LogMark> recorded() const;

  FileSystem& files_;
  LogRotation rotation_;
  std::vector<DosName> listed_;
  PositionFile::Contents loaded_;
  std::vector<LogMark> settled_;
  std::map<std::string, Read> read_;  // by key, the logs this run read
  std::vector<LogMark> marks_;        // this run's, in the order first read
};

}  // namespace quillbay
