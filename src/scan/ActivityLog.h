// ActivityLog reads one activity log ACTIVITY.<extension> line by line, hands
// every line to the EntryMatcher and each recognised name to a DownloadSink. It
// ticks its Progress once per line and checks the stop flag as often, and
// counts what it read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/FileSystem.h"
#include "host/Progress.h"
#include "host/StopFlag.h"
#include "scan/DownloadSink.h"
#include "scan/EntryMatcher.h"
#include "textio/TextReader.h"

namespace quillbay {

class ActivityLog {
 public:
  // What the scan of the log opened last found so far.
  struct Counts {
    std::uint64_t bytes = 0;      // the log's size when its scan began
    std::uint64_t lines = 0;      // lines examined
    std::uint64_t downloads = 0;  // names handed to the sink
  };

  // The name of the log of an extension, as the system gives it: "ACTIVITY."
  // and the extension as stored ("ACTIVITY.001"; "ACTIVITY." for none).
  static std::string fileName(std::string_view extension);

  // Every argument must outlive the log.
  ActivityLog(FileSystem& files, const StopFlag& stop, Progress& progress, DownloadSink& downloads);
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  // Opens the log of extension; the counts start again.
  void open(std::string_view extension);
  // Shows the progress, examines every line of the log, marks the progress
  // done. Each name reaches the sink and the counts at once. Raises Interrupted
  // when the stop flag is raised.
  void scan();
  // Closes the log; does nothing when none is open.
  void close();
  bool isOpen() const { return reader_.isOpen(); }
  const Counts& counts() const { return counts_; }
  // Whether what was read of the file opened last holds LF bytes and no CR.
  bool lfWithoutCr() const { return reader_.lfWithoutCr(); }

 private:
  const StopFlag& stop_;
  Progress& progress_;
  DownloadSink& downloads_;
  TextReader reader_;
  EntryMatcher matcher_;
  std::string name_;
  Counts counts_;
};

}  // namespace quillbay
