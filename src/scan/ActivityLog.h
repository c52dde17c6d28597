// ActivityLog reads one activity log ACTIVITY.<CurrentExtension> line by line,
// hands every line to the EntryMatcher and each recognised name to the report,
// and counts it in DownloadTotal. It ticks the log status line once per line.
#pragma once

#include "report/ReportWriter.h"
#include "run/RunContext.h"
#include "scan/EntryMatcher.h"
#include "textio/TextReader.h"

namespace quillbay {

class ActivityLog {
 public:
  // files, context and report must outlive the log.
  ActivityLog(FileSystem& files, RunContext& context, ReportWriter& report);
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;

  // Opens "ACTIVITY." + CurrentExtension.
  void open();
  // Shows the log line, examines every line of the log, marks the line done.
  void scan();
  // Closes the log; does nothing when none is open.
  void close();
  bool isOpen() const { return reader_.isOpen(); }

 private:
  RunContext& context_;
  ReportWriter& report_;
  TextReader reader_;
  EntryMatcher matcher_;
};

}  // namespace quillbay
