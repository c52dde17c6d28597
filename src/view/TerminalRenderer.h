// TerminalRenderer shows a display file on a Unicode colour terminal: glyphs as
// UTF-8, the IBM colours as SGR sequences, "@CLS@" as an erase. Nothing from the
// file reaches the terminal as a control byte.
#pragma once

#include <string>
#include <string_view>

#include "view/DisplaySink.h"
#include "view/ViewTerminal.h"

namespace quillbay {

class TerminalRenderer : public DisplaySink {
 public:
  // Shown where the file has "@PAUSE@".
  static constexpr std::string_view kPausePrompt = "[Press a key to continue]";

  // terminal must outlive the renderer. boardName is shown for "@BBS@", with
  // its control bytes shown as glyphs.
  TerminalRenderer(ViewTerminal& terminal, std::string_view boardName);

  // The SGR sequence that selects colour: foreground 0-7 as 30-37 and 8-15 as
  // 90-97; background 0-7 as 40-47 and 8-15 as 100-107.
  static std::string sgr(Colour colour);

  void glyph(unsigned char byte) override;
  void lineEnd() override;
  void clear() override;
  void colour(Colour colour) override;
  void boardName() override;
  // Shows the prompt; when the terminal is interactive, sends what is pending,
  // waits for a key and then erases the prompt.
  bool pause() override;
  // Resets the colours, ends an unfinished line and sends what is pending.
  void finish() override;

 private:
  void flush();

  ViewTerminal& terminal_;
  std::string boardName_;
  std::string pending_;
  bool midLine_ = false;
};

}  // namespace quillbay
