/*
 * Draws the box before the words, since its blank inner rows would erase them.
 */
#include "console/FarewellBox.h"

#include "console/BoxFrame.h"

namespace quillbay {

void FarewellBox::draw() { BoxFrame(screen_).draw(15, 4); }

void FarewellBox::show() {
  screen_.setColour(15, 4);
  draw();
  screen_.setColour(14, 4);
  screen_.moveTo(13, 26);
  screen_.writeLine("Thank You For Using QUILLBAY");
  // A typed key ends this early; the reset follows regardless.
  screen_.hold(2);
  screen_.resetTo(7, 0);
}

}  // namespace quillbay
