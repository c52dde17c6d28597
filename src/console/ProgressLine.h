// ProgressLine is one of the three status lines of the status window: a label, the
// bracket pair "( )" in columns 65-67 and a Spinner in column 66 that turns once
// per unit of progress and ends as "*". It is the Progress of the run's phases.
#pragma once

#include <string_view>

#include "console/Screen.h"
#include "console/Spinner.h"
#include "host/Progress.h"

namespace quillbay {

class ProgressLine final : public Progress {
 public:
  enum class Kind {
    Config,  // row 11, "Reading " + the configuration file's name
    Log,     // row 13, "Reading " + the log's name
    Report,  // row 15, "Writing " + the report's name, centred by a tab
  };

  // screen must outlive the line.
  ProgressLine(Screen& screen, Kind kind);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The column of the spinner and of the completion mark, between the brackets.
  static constexpr int kSpinnerColumn = 66;

  // Writes the label, the brackets and one tick. name is the file the line is
  // about: "QUILLBAY.DAT", "ACTIVITY.001", "DAILYDL.BBS".
  void show(std::string_view name) override;
  void tick() override { showFace(spinner_.step()); }
  void advance(std::uint64_t units) override {
    if (units != 0) showFace(spinner_.step(units));
  }
  void markDone() override;

  int row() const { return row_; }

 private:
  void showFace(char face) {
    screen_.writeLineAt(row_, kSpinnerColumn, 4, 7, std::string_view(&face, 1));
  }

  Screen& screen_;
  Kind kind_;
  int row_;
  Spinner spinner_;
};

}  // namespace quillbay
