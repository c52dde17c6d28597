#include "view/TerminalPage.h"

#include "host/Failure.h"
#include "terminal/Cp437.h"
#include "terminal/SgrColour.h"

namespace quillbay {

namespace {

// Sequences are sent once they pass this size, so a long file streams out.
constexpr std::size_t kFlushAt = 16 * 1024;

}  // namespace

TerminalPage::TerminalPage(TerminalSink& out, Keyboard& keyboard, std::string_view boardName)
    : out_(out), keyboard_(keyboard), boardName_(Cp437::controlsAsGlyphs(boardName)) {}

void TerminalPage::glyph(unsigned char byte) {
  pending_ += Cp437::utf8(byte);
  midLine_ = true;
  if (pending_.size() >= kFlushAt) flush();
}

void TerminalPage::lineEnd() {
  pending_ += '\n';
  midLine_ = false;
}

void TerminalPage::clear() {
  pending_ += "\x1b[2J\x1b[H";
  midLine_ = false;
}

void TerminalPage::colour(Colour colour) { SgrColour::append(pending_, colour); }

void TerminalPage::boardName() {
  pending_ += boardName_;
  if (!boardName_.empty()) midLine_ = true;
}

bool TerminalPage::pause() {
  const bool wasMidLine = midLine_;
  pending_ += kPausePrompt;
  midLine_ = true;
  if (!keyboard_.interactive()) return true;
  flush();
  if (!keyboard_.waitForKey()) return false;
  // Step back over the prompt and erase it; what stood before it stays.
  pending_ += "\x1b[" + std::to_string(kPausePrompt.size()) + "D\x1b[K";
  midLine_ = wasMidLine;
  return true;
}

void TerminalPage::finish() {
  pending_ += "\x1b[0m";
  if (midLine_) pending_ += '\n';
  midLine_ = false;
  flush();
}

void TerminalPage::flush() {
  if (pending_.empty()) return;
  if (!out_.send(pending_)) throw Failure("write standard output", "the output refused the bytes");
  pending_.clear();
}

}  // namespace quillbay
