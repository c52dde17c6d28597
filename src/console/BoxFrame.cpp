#include "console/BoxFrame.h"

#include <string>

namespace quillbay {

namespace {

constexpr int kLeft = 10;
constexpr int kTop = 9;
constexpr int kBottom = 17;
constexpr int kInner = 59;

// One row of the box: margin, left piece, 59 fillers, right piece, margin.
std::string boxRow(char left, char fill, char right) {
  std::string row = " ";
  row += left;
  row.append(kInner, fill);
  row += right;
  row += ' ';
  return row;
}

}  // namespace

void BoxFrame::draw(int foreground, int background) {
  const std::string shadow = "\xDB\xDB";

  screen_.setColour(foreground, background);
  screen_.moveTo(kTop, kLeft);
  screen_.writeLine(boxRow('\xD5', '\xCD', '\xB8'));

  const std::string side = boxRow('\xB3', ' ', '\xB3');
  for (int row = kTop + 1; row < kBottom; ++row) {
    screen_.setColour(foreground, background);
    screen_.moveTo(row, kLeft);
    screen_.write(side);
    screen_.setColour(0, background);
    screen_.writeLine(shadow);
  }

  screen_.setColour(foreground, background);
  screen_.moveTo(kBottom, kLeft);
  screen_.write(boxRow('\xD4', '\xCD', '\xBE'));
  screen_.setColour(0, background);
  screen_.writeLine(shadow);

  screen_.setColour(0, background);
  screen_.moveTo(kBottom + 1, kLeft + 2);
  screen_.writeLine(std::string(kInner + 4, '\xDB'));
}

}  // namespace quillbay
