#include "console/ProgressLine.h"

#include <string>

namespace quillbay {

namespace {

constexpr int kLabelColumn = 28;
constexpr int kReportTabFrom = 12;
constexpr int kBracketColumn = 65;

// The column that puts the middle of a report label of the given length at
// column 37 or 38: 38 - length / 2, a half going to the even neighbour.
int reportLabelColumn(std::size_t length) {
  const long twice = 76 - static_cast<long>(length);
  long column = twice >= 0 ? twice / 2 : -((1 - twice) / 2);  // floor of twice / 2
  if (twice % 2 != 0 && column % 2 != 0) ++column;
  return static_cast<int>(column);
}

int rowOf(ProgressLine::Kind kind) {
  switch (kind) {
    case ProgressLine::Kind::Config:
      return 11;
    case ProgressLine::Kind::Log:
      return 13;
    case ProgressLine::Kind::Report:
      break;
  }
  return 15;
}

}  // namespace

ProgressLine::ProgressLine(Screen& screen, Kind kind)
    : screen_(screen), kind_(kind), row_(rowOf(kind)) {}

void ProgressLine::show(std::string_view name) {
  const bool report = kind_ == Kind::Report;
  std::string label = report ? "Writing " : "Reading ";
  label += name;
  if (report) {
    screen_.setColour(0, 7);
    screen_.moveTo(row(), kReportTabFrom);
    screen_.tabTo(reportLabelColumn(label.size()));
  } else {
    screen_.setColour(1, 7);
    screen_.moveTo(row(), kLabelColumn);
  }
  screen_.write(label);
  screen_.setColour(1, 7);
  screen_.moveTo(row(), kBracketColumn);
  screen_.writeLine("( )");
  tick();
}

void ProgressLine::markDone() { screen_.writeLineAt(row_, kSpinnerColumn, 4, 7, "*"); }

}  // namespace quillbay
