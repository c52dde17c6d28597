// ActivityLog reads one activity log ACTIVITY.<extension> line by line, hands
// every line to the EntryMatcher and each recognised name to a DownloadSink. It
// ticks the log status line once per line and checks the stop flag as often.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/ProgressLine.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "scan/DownloadSink.h"
#include "scan/EntryMatcher.h"
#include "textio/TextReader.h"

namespace quillbay {

class ActivityLog {
 public:
  // Every argument must outlive the log.
  ActivityLog(FileSystem& files, const StopFlag& stop, ProgressLine& logLine,
              DownloadSink& downloads);
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  // Opens "ACTIVITY." + extension.
  void open(std::string_view extension);
  // Shows the log line, examines every line of the log, marks the line done.
  // Each name handed to the sink raises downloadTotal by one at once. Raises
  // Interrupted when the stop flag is raised.
  void scan(std::uint64_t& downloadTotal);
  // Closes the log; does nothing when none is open.
  void close();
  bool isOpen() const { return reader_.isOpen(); }
  // Whether what was read of the file opened last holds LF bytes and no CR.
  bool lfWithoutCr() const { return reader_.lfWithoutCr(); }

 private:
  const StopFlag& stop_;
  ProgressLine& logLine_;
  DownloadSink& downloads_;
  TextReader reader_;
  EntryMatcher matcher_;
  std::string extension_;
};

}  // namespace quillbay
