/*
 * Paints the title screen from back to front: a backdrop over rows 1-23, then the two frames, then
 * the texts inside them. Each layer writes over cells of the one before, so the order must stay.
 */
#include "console/TitleWindow.h"

#include <string>

#include "host/Glyph.h"

namespace quillbay {

namespace {

constexpr int kWidth = 79;

// One corner, 77 horizontal pieces and the other corner: 79 characters, as wide as the backdrop.
std::string rule(char left, char right) {
  std::string line(1, left);
  line.append(kWidth - 2, Glyph::kDoubleHorizontal);
  line += right;
  return line;
}

}  // namespace

void TitleWindow::draw() {
  screen_.setColour(5, 5);
  const std::string backdrop(kWidth, Glyph::kNoBreakSpace);
  for (int row = 1; row <= 23; ++row) {
    screen_.moveTo(row, 1);
    screen_.writeLine(backdrop);
  }

  // Two double-line frames: rows 1-5 around the titles, rows 21-23 around the
  // contact line.
  screen_.setColour(14, 5);
  const std::string top = rule(Glyph::kDoubleDownRight, Glyph::kDoubleDownLeft);
  const std::string bottom = rule(Glyph::kDoubleUpRight, Glyph::kDoubleUpLeft);
  // Sides go only on the rows between the rules: rows 2-4 for frame(1, 5), row 22 alone for
  // frame(21, 23).
  const auto frame = [&](int first, int last) {
    screen_.moveTo(first, 1);
    screen_.writeLine(top);
    for (int row = first + 1; row < last; ++row) {
      screen_.moveTo(row, 1);
      screen_.write(std::string(1, Glyph::kDoubleVertical));
      screen_.moveTo(row, kWidth);
      screen_.writeLine(std::string(1, Glyph::kDoubleVertical));
    }
    screen_.moveTo(last, 1);
    screen_.writeLine(bottom);
  };
  frame(1, 5);
  frame(21, 23);

  // Background 5 matches the frames' background.
  const auto text = [&](int foreground, int row, int column, std::string_view words) {
    screen_.setColour(foreground, 5);
    screen_.moveTo(row, column);
    screen_.writeLine(words);
  };
  text(15, 2, 28, kVersionLine);
  text(11, 3, 26, "FREE Public Domain Utility");
  text(7, 4, 10, kOwnerNotice);
  text(0, 22, 7, kContactLine);
}

}  // namespace quillbay
