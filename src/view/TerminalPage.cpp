/*
 * Turns display events into UTF-8 text that gathers in pending_ and goes out in pieces, at a pause
 * and at the end. Text passes beforeText first, which writes the empty line a plain clear left
 * due. midLine_ tells whether the current line still needs ending, and finish must come last,
 * since it sends what remains.
 */
#include "view/TerminalPage.h"

#include "host/Cp437.h"
#include "terminal/SgrColour.h"

namespace quillbay {

TerminalPage::TerminalPage(TerminalSink& out, Keyboard& keyboard, std::string_view boardName,
                           Style style)
    : StreamedPage(out),
      keyboard_(keyboard),
      boardName_(Cp437::controlsAsGlyphs(boardName)),
      coloured_(style == Style::Coloured) {}

void TerminalPage::glyph(unsigned char byte) {
  beforeText();
  pending_ += Cp437::utf8(byte);
  midLine_ = true;
  sendWhenFull();
}

void TerminalPage::lineEnd() {
  beforeText();
  pending_ += '\n';
  midLine_ = false;
  sendWhenFull();
}

void TerminalPage::clear() {
  if (coloured_) {
    pending_ += "\x1b[2J\x1b[H";
  } else if (!screenEmpty_) {
    if (midLine_) pending_ += '\n';
    // The empty line is only noted here, so repeated clears, or one at the end, add none: "A",
    // clear, clear, "B" gives A, one empty line, B.
    separatorDue_ = true;
  }
  midLine_ = false;
  screenEmpty_ = true;
}

void TerminalPage::colour(Colour colour) {
  if (coloured_) SgrColour::append(pending_, colour);
  sendWhenFull();
}

void TerminalPage::boardName() {
  if (boardName_.empty()) return;
  beforeText();
  pending_ += boardName_;
  midLine_ = true;
  sendWhenFull();
}

bool TerminalPage::pause() {
  // Plain text where nobody can answer (a pipe, a file) shows no prompt.
  if (!coloured_ && !keyboard_.interactive()) return true;
  beforeText();
  const bool wasMidLine = midLine_;
  pending_ += kPausePrompt;
  midLine_ = true;
  if (!keyboard_.interactive()) return true;
  send();
  if (!keyboard_.waitForKey()) return false;
  // Step back over the prompt and erase it; what stood before it stays.
  if (coloured_) {
    // Goes 25 columns left, then erases to the line's end; the prompt is ASCII, so its bytes equal
    // its columns.
    pending_ += "\x1b[" + std::to_string(kPausePrompt.size()) + "D\x1b[K";
  } else {
    const std::string back(kPausePrompt.size(), '\b');
    pending_ += back + std::string(kPausePrompt.size(), ' ') + back;
  }
  midLine_ = wasMidLine;
  return true;
}

void TerminalPage::finish() {
  if (coloured_) pending_ += "\x1b[0m";
  if (midLine_) pending_ += '\n';
  midLine_ = false;
  send();
}

void TerminalPage::beforeText() {
  if (separatorDue_) pending_ += '\n';
  separatorDue_ = false;
  screenEmpty_ = false;
}

}  // namespace quillbay
