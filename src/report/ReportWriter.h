// ReportWriter writes the download report display file <ReportBase>.BBS: the
// header with the date, the names five to a line, and the closing part with the
// total, the start time and the framed banner, with the host's @-codes. It ticks
// the report status line between lines.
#pragma once

#include <string_view>

#include "report/ClockText.h"
#include "run/RunContext.h"
#include "textio/TextWriter.h"

namespace quillbay {

class ReportWriter {
 public:
  // The 29-byte owner notice of the banner line.
  static constexpr std::string_view kOwnerNotice = "Kept by your board's sysop.  ";
  static_assert(kOwnerNotice.size() == 29);

  // files, clockText and context must outlive the writer.
  ReportWriter(FileSystem& files, ClockText& clockText, RunContext& context);
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // DownloadTotal := 0, creates or replaces the report, shows the report line
  // and writes the header.
  void open();
  // Puts a name in the first free slot of NameRow; writes the row when slot 5
  // fills.
  void addName(std::string_view name);
  // The last partial row or the no-download block, then the footer. Does not
  // close.
  void finish();
  // Writes out and closes the report; does nothing when it is not open.
  void close();
  bool isOpen() const { return writer_.isOpen(); }

 private:
  void writeRow();

  ClockText& clockText_;
  RunContext& context_;
  TextWriter writer_;
};

}  // namespace quillbay
