/*
 * Requests gather in pending_ as UTF-8 text and escape sequences, and flush() hands them to the
 * terminal when a glyph brings them to the limit, before a pause waits for a key, and at finish().
 * midLine_ follows whether the current line holds text, which decides whether finish() adds a line
 * end.
 */
#include "view/TerminalRenderer.h"

#include "platform/Cp437.h"
#include "platform/SgrColour.h"

namespace quillbay {

namespace {

// Sequences are sent once they pass this size, so a long file streams out.
constexpr std::size_t kFlushAt = 16 * 1024;

}  // namespace

TerminalRenderer::TerminalRenderer(ViewTerminal& terminal, std::string_view boardName)
    : terminal_(terminal) {
  for (char c : boardName) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 128 and above pass through unchanged, so a name in UTF-8 keeps its characters.
    if (byte < 32 || byte == 127) {
      boardName_ += Cp437::utf8(byte);
    } else {
      boardName_ += c;
    }
  }
}

std::string TerminalRenderer::sgr(Colour colour) {
  return "\x1b[" + std::to_string(SgrColour::foreground(colour.foreground & 15)) + ";" +
         std::to_string(SgrColour::background(colour.background & 15)) + "m";
}

void TerminalRenderer::glyph(unsigned char byte) {
  pending_ += Cp437::utf8(byte);
  midLine_ = true;
  if (pending_.size() >= kFlushAt) flush();
}

void TerminalRenderer::lineEnd() {
  pending_ += '\n';
  midLine_ = false;
}

void TerminalRenderer::clear() {
  pending_ += "\x1b[2J\x1b[H";
  midLine_ = false;
}

void TerminalRenderer::colour(Colour colour) { pending_ += sgr(colour); }

void TerminalRenderer::boardName() {
  pending_ += boardName_;
  if (!boardName_.empty()) midLine_ = true;
}

bool TerminalRenderer::pause() {
  const bool wasMidLine = midLine_;
  pending_ += kPausePrompt;
  midLine_ = true;
  // With nobody to press a key, the prompt stays in the output and the file goes on after it.
  if (!terminal_.interactive()) return true;
  flush();
  if (!terminal_.waitForKey()) return false;
  // Step back over the prompt and erase it; what stood before it stays.
  pending_ += "\x1b[" + std::to_string(kPausePrompt.size()) + "D\x1b[K";
  // With the prompt erased, the line is as it was: open after "abc", not open at a line's start.
  midLine_ = wasMidLine;
  return true;
}

void TerminalRenderer::finish() {
  // Resets the colours, so that the file's last colour does not carry over to what the terminal
  // shows next.
  pending_ += "\x1b[0m";
  if (midLine_) pending_ += '\n';
  midLine_ = false;
  flush();
}

void TerminalRenderer::flush() {
  if (pending_.empty()) return;
  terminal_.write(pending_);
  pending_.clear();
}

}  // namespace quillbay
