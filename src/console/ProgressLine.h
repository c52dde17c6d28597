// ProgressLine is one of the three status lines of the status window: a label, the
// bracket pair "( )" in columns 65-67 and a Spinner in column 66 that turns once
// per unit of progress and ends as "*".
#pragma once

#include <string_view>

#include "console/Screen.h"
#include "console/Spinner.h"

namespace quillbay {

class ProgressLine {
 public:
  enum class Kind {
    Config,  // row 11, "Reading QUILLBAY.DAT"
    Log,     // row 13, "Reading ACTIVITY." + extension
    Report,  // row 15, "Writing " + report base + ".BBS", centred by a tab
  };

  // screen must outlive the line.
  ProgressLine(Screen& screen, Kind kind);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Writes the label, the brackets and one tick. text is the extension for the
  // log line and the report base for the report line; the config line ignores it.
  void show(std::string_view text = {});
  void tick() {
    const char face = spinner_.step();
    screen_.writeLineAt(row_, kSpinnerColumn, 4, 7, std::string_view(&face, 1));
  }
  void markDone();

  int row() const { return row_; }

 private:
  static constexpr int kSpinnerColumn = 66;

  Screen& screen_;
  Kind kind_;
  int row_;
  Spinner spinner_;
};

}  // namespace quillbay
