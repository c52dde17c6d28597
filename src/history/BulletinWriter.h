// BulletinWriter writes the bulletin, the display file <base>.BBS that shows
// callers the board's most downloaded files, in the host's @-codes and code
// page 437 and in the report's style: the header with the last night's date,
// each window's ranked names side by side with its downloads, distinct files
// and nights, a chart of the downloads per day, and the report's framed banner.
// Every line shows at most 79 columns. A name's "@" is followed by a colour
// code, so that no name can form a code with the text after it; its control
// bytes are shown as "?".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "history/Rankings.h"
#include "host/FileSystem.h"
#include "textio/TextWriter.h"

namespace quillbay {

class BulletinWriter {
 public:
  // The days of the chart, ending with the last night's date.
  static constexpr int kChartDays = 14;
  // The most columns a line shows.
  static constexpr std::size_t kWidth = 79;

  // The bulletin's name as the system gives it: base + ".BBS".
  static std::string fileName(std::string_view base);
  // The bulletin's lines, without their line ends.
  static std::vector<std::string> lines(const Rankings& rankings);
  // The columns a display line shows: its bytes less its @-codes.
  static std::size_t shownWidth(std::string_view line);

  // files must outlive the writer.
  explicit BulletinWriter(FileSystem& files) : writer_(files) {}
  BulletinWriter(const BulletinWriter&) = delete;
  BulletinWriter& operator=(const BulletinWriter&) = delete;

  // Writes the whole bulletin into a new file that is to replace
  // fileName(base) at commit(); until then the earlier file stays as it was.
  void write(std::string_view base, const Rankings& rankings);
  void commit() { writer_.commit(); }
  // Throws an uncommitted bulletin away.
  void close() { writer_.close(); }
  // The new file, for the commit that puts it in place.
  TextWriter& file() { return writer_; }

 private:
  TextWriter writer_;
};

}  // namespace quillbay
