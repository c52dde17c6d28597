// LogRotation finds where the part of a log that the last incremental run
// recorded stands now, when the file under the log's name no longer begins with
// it: the host rotated the log. The part may stand under another listed log's
// name (ACTIVITY.001 renamed to ACTIVITY.002), or in the log's predecessor: a
// regular file beside the log whose name begins with the log's
// (ACTIVITY.001.1, ACTIVITY.001-20270104), found by the recorded identity and
// part when the log was renamed away, or by the part alone when it was copied
// (a copy-truncate leaves the identity on the emptied log).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/FileSystem.h"
#include "scan/ActivityLog.h"
#include "scan/LogMark.h"

namespace quillbay {

class LogRotation {
 public:
  // A file that the run reads before the log, from a byte on to its end.
  struct Predecessor {
    DosName file;  // the name that opens it
    std::uint64_t from = 0;
  };
  // Where a recorded part stands that the file under its log's name does not
  // begin with.
  struct Found {
    enum class Where {
      Nowhere,      // no file the run may read holds it
      AnotherLog,   // the file of another listed log is it: its scan goes on after the part
      Predecessor,  // a file beside the log holds it
    };
    Where where = Where::Nowhere;
    std::string name;         // the other log's or the predecessor's name, for messages
    Predecessor predecessor;  // for Where::Predecessor
  };

  // files must outlive the rotation.
  explicit LogRotation(FileSystem& files) : files_(files) {}
  LogRotation(const LogRotation&) = delete;
  LogRotation& operator=(const LogRotation&) = delete;

  // The log mark among marks that the open log continues: one whose identity is
  // the log's and whose part the log begins with, under whatever name it was
  // recorded. Null when there is none. Reads up to 8 KiB per candidate.
  static const LogMark* knownAs(ActivityLog& log, const std::vector<LogMark>& marks);

  // Where the recorded part of the log named logName stands, mark telling it:
  // the file of another of the listed logs (by identity and part), else a
  // relative of logName (by identity and part, then by the part alone). Opens
  // each candidate in turn; one that cannot be opened is passed over.
  Found find(const LogMark& mark, const DosName& logName, const std::vector<DosName>& listed);
  // The followed predecessor that mark records, where it stands now among the
  // relatives of logName: by its identity, while it still begins with the
  // recorded part. Nothing when it is gone or changed.
  std::optional<Predecessor> follow(const LogMark& mark, const DosName& logName);

 private:
  enum class Match { Identity, Part };
  // Whether the file under name is mark's file (Match::Identity: its identity
  // and part; Match::Part: its part alone); false when it cannot be opened.
  bool holds(const DosName& name, const LogMark& mark, Match match);

  FileSystem& files_;
};

}  // namespace quillbay
