// NightRecorder writes one night of an incremental run into the history: the
// night's local date and time, the run's identity, every download counted by
// name (folded to upper case) and log, and the positions the night leaves. The
// night goes in as pending, in one transaction that finish() commits before the
// run puts its outputs in place; it stands once QUILLBAY.POS names its run, and
// the next run settles it in its own night's transaction (HistoryNights). The
// first night of a history is the board's past: whatever the logs held before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "history/HistoryFile.h"
#include "history/NightCounts.h"
#include "history/Statement.h"

namespace quillbay {

struct NightStamp {
  std::string date;  // "YYYY-MM-DD", the date of the report's header
  std::string time;  // "hh:mm:ss"
};

class NightRecorder {
 public:
  // file must outlive the recorder.
  explicit NightRecorder(HistoryFile& file);
  NightRecorder(const NightRecorder&) = delete;
  NightRecorder& operator=(const NightRecorder&) = delete;

  // Starts the night, in the transaction that the caller began and that
  // finish() commits.
  void begin(const NightStamp& stamp);
  // The log whose downloads follow, as the system names it ("ACTIVITY.001").
  void setLog(std::string_view log);
  // One download; allocates nothing.
  void addName(std::string_view name) { counts_.add(name, logIndex_); }
  // Writes the counts, the identity of the run in the commit of its outputs
  // and the positions (QUILLBAY.POS's text as this night leaves it), and
  // commits: the night is in the history, pending. Returns the night's row.
  std::int64_t finish(std::string_view run, std::string_view positions);
  // Throws an unfinished night away.
  void abandon();

 private:
  void store(std::string_view name, int log, std::uint64_t count);
  // The row of the log text in the table that find looks in and insert adds to.
  std::int64_t idOf(Statement& find, Statement& insert, std::string_view text);

  HistoryFile& file_;
  NightCounts counts_;
  std::vector<std::string> logs_;  // by index: the logs of this night
  std::vector<std::int64_t> logIds_;
  int logIndex_ = 0;
  std::int64_t night_ = 0;
  Statement findLog_;
  Statement insertLog_;
  Statement addDownload_;
};

}  // namespace quillbay
