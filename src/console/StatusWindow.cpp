/*
 * Fills rows 6-20 with 79 dark shades each; the box comes last so that it stands on the band.
 */
#include "console/StatusWindow.h"

#include <string>

#include "console/BoxFrame.h"
#include "host/Glyph.h"

namespace quillbay {

void StatusWindow::draw() {
  const std::string band(79, Glyph::kDarkShade);
  screen_.setColour(5, 0);
  for (int row = 6; row <= 20; ++row) {
    screen_.moveTo(row, 1);
    screen_.writeLine(band);
  }
  BoxFrame(screen_).draw(1, 7);
}

}  // namespace quillbay
