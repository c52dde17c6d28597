/*
 * Paints the box row by row from the top, each row's shadow straight after its right edge, then
 * the shadow row beneath. Every row is 1 + 1 + 59 + 1 + 1 = 63 cells, columns 10 to 72.
 */
#include "console/BoxFrame.h"

#include <string>

#include "host/Glyph.h"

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
  const std::string shadow(2, Glyph::kFullBlock);

  screen_.setColour(foreground, background);
  screen_.moveTo(kTop, kLeft);
  screen_.writeLine(boxRow(Glyph::kDownSingleRightDouble, Glyph::kDoubleHorizontal,
                           Glyph::kDownSingleLeftDouble));

  const std::string side = boxRow(Glyph::kSingleVertical, ' ', Glyph::kSingleVertical);
  for (int row = kTop + 1; row < kBottom; ++row) {
    screen_.setColour(foreground, background);
    screen_.moveTo(row, kLeft);
    screen_.write(side);
    // The write above leaves the cursor at column 73, so the two blocks land in columns 73 and 74
    // without another move; foreground 0 makes them black.
    screen_.setColour(0, background);
    screen_.writeLine(shadow);
  }

  screen_.setColour(foreground, background);
  screen_.moveTo(kBottom, kLeft);
  screen_.write(
      boxRow(Glyph::kUpSingleRightDouble, Glyph::kDoubleHorizontal, Glyph::kUpSingleLeftDouble));
  screen_.setColour(0, background);
  screen_.writeLine(shadow);

  screen_.setColour(0, background);
  screen_.moveTo(kBottom + 1, kLeft + 2);
  // 59 + 4 = 63 blocks from column 12 end at column 74, flush with the side shadow.
  screen_.writeLine(std::string(kInner + 4, Glyph::kFullBlock));
}

}  // namespace quillbay
