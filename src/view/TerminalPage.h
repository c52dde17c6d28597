// TerminalPage shows a display file on a Unicode colour terminal: glyphs as
// UTF-8, the IBM colours as SGR sequences, "@CLS@" as an erase. Nothing from the
// file reaches the terminal as a control byte.
#pragma once

#include <string>
#include <string_view>

#include "host/Keyboard.h"
#include "host/TerminalSink.h"
#include "view/AtCodeSink.h"

namespace quillbay {

class TerminalPage : public AtCodeSink {
 public:
  // Shown where the file has "@PAUSE@".
  static constexpr std::string_view kPausePrompt = "[Press a key to continue]";

  // out and keyboard must outlive the page. boardName is shown for "@BBS@",
  // with its control bytes shown as glyphs. A send that out refuses raises a
  // Failure.
  TerminalPage(TerminalSink& out, Keyboard& keyboard, std::string_view boardName);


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

  TerminalSink& out_;
  Keyboard& keyboard_;
  std::string boardName_;
  std::string pending_;
  bool midLine_ = false;
};

}  // namespace quillbay
