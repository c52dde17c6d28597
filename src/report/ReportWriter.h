// ReportWriter writes the download report display file <ReportBase>.BBS: the
// header with the date, the names five to a line, and the closing part with the
// total, the start time and the framed banner, with the host's @-codes. It ticks
// its Progress between lines; putting the finished file in place is the
// ledger's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "download/DownloadSink.h"
#include "host/FileSystem.h"
#include "host/Progress.h"
#include "report/ClockText.h"
#include "textio/BoardFile.h"
#include "textio/TextWriter.h"

namespace quillbay {

class ReportWriter : public DownloadSink {
 public:
  static constexpr std::size_t kRowSlots = 5;

  // The report's name as the system gives it: reportBase + ".BBS".
  static std::string fileName(std::string_view reportBase);

  // files, clockText and progress must outlive the writer.
  ReportWriter(FileSystem& files, ClockText& clockText, Progress& progress);
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // Starts the new report that is to replace fileName(reportBase), shows the
  // progress and writes the header; NameRow starts empty. The earlier report
  // stays as it was until its file() is committed. Raises before anything is written when the
  // report's file is one of inputs, the files of the run that it may not
  // replace (QUILLBAY.DAT, its logs), however it is reached.
  void open(std::string_view reportBase, const std::vector<const BoardFile*>& inputs = {});
  // As open(), into nothing: the report a run would write, for its size alone.
  void openCounting(std::string_view reportBase);
  // Raises the failure that open() would raise, before creating anything, for
  // what stands under the report's name now: a file of inputs, a symbolic
  // link, a directory or device. Creates nothing.
  static void checkReplaceable(FileSystem& files, std::string_view reportBase,
                               const std::vector<const BoardFile*>& inputs);
  // Puts a name in the first free slot of NameRow; writes the row when slot 5
  // fills.
  void addName(std::string_view name) override;
  // Writes out the blocks of the report that are due (TextWriter::writeDueBlocks).
  // The run calls it after each log, so that a refusal of the report's file is
  // met while that log is current.
  void writeDueBlocks() { writer_.writeDueBlocks(); }
  // The last partial row, or the no-download block when downloadTotal is 0,
  // then the footer with downloadTotal and time12, the start time. Does not
  // close.
  void finish(std::uint64_t downloadTotal, std::string_view time12);
  // The report's file, for the ledger that puts it in place
  // (TextWriter::commit).
  TextWriter& file() { return writer_; }
  // Throws an uncommitted report away, leaving the earlier one as it was; does
  // nothing when no report is open.
  void close();
  bool isOpen() const { return writer_.isOpen(); }
  // The size and fingerprint of the report written so far, as it would stand
  // once committed.
  std::uint64_t bytesWritten() const { return writer_.bytesWritten(); }
  std::uint64_t fingerprint() const { return writer_.fingerprint(); }
  // The clock reading whose date the header carries.
  const ClockReading& headerReading() const { return headerReading_; }
  // The names waiting to be written as one row; an empty text is a free slot.
  const std::array<std::string, kRowSlots>& nameRow() const { return nameRow_; }

 private:
  void writeRow();
  // Shows the progress for the report's name and writes the header's four
  // lines: the clear-screen codes, the double rule, the date line and the
  // single rule, one tick after each.
  void writeHeader(const std::string& name);

  FileSystem& files_;
  ClockText& clockText_;
  Progress& progress_;
  TextWriter writer_;
  ClockReading headerReading_;
  std::array<std::string, kRowSlots> nameRow_;  // NameRow
};

}  // namespace quillbay
