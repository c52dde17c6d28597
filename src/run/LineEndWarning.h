// LineEndWarning words the warning about a text file with LF line ends and no
// CR (a file saved on Unix): its lines end only at CR, so it reads as one long
// line. The warning names the file and what to do, once per file however
// often the run reads it: for QUILLBAY.DAT the command that converts it, for a
// log, which the host writes, to have the host write CR LF.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "textio/BoardFile.h"

namespace quillbay {

class LineEndWarning {
 public:
  // board must outlive the warning.
  explicit LineEndWarning(BoardFiles& board) : board_(board) {}
  LineEndWarning(const LineEndWarning&) = delete;
  LineEndWarning& operator=(const LineEndWarning&) = delete;

  // The line for the file the system names name ("ACTIVITY.001"): its DOS name,
  // its host path and what to do; empty when the file, under any name that
  // reaches it, was warned about before. Not escaped, no line end. Opens nothing.
  std::string once(std::string_view name);

 private:
  BoardFiles& board_;
  std::set<std::string> warned_;  // DOS names
};

}  // namespace quillbay
