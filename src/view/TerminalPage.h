// TerminalPage shows a display file on a Unicode terminal: glyphs as UTF-8,
// and either the IBM colours as SGR sequences and "@CLS@" as an erase, or, as
// plain text for a pipe, a file or a terminal without colours, no escape
// sequence at all. Nothing from the file reaches the terminal as a control byte.
#pragma once

#include <string>
#include <string_view>

#include "host/Keyboard.h"
#include "host/TerminalSink.h"
#include "view/StreamedPage.h"

namespace quillbay {

class TerminalPage : public StreamedPage {
 public:
  // Shown where the file has "@PAUSE@".
  static constexpr std::string_view kPausePrompt = "[Press a key to continue]";

  // Coloured: SGR colours, and "@CLS@" erases the screen. Plain: glyphs and
  // line ends only; a colour shows nothing, "@CLS@" ends the line, one empty
  // line stands between screens that show something, the prompt is shown only
  // where the page waits for a key, and erased after it with backspaces and
  // blanks.
  enum class Style { Coloured, Plain };

  // out and keyboard must outlive the page. boardName is shown for "@BBS@",
  // with its control bytes shown as glyphs. A send that out refuses raises a
  // Failure.
  TerminalPage(TerminalSink& out, Keyboard& keyboard, std::string_view boardName,
               Style style = Style::Coloured);

  void glyph(unsigned char byte) override;
  void lineEnd() override;
  void clear() override;
  void colour(Colour colour) override;
  void boardName() override;
  // Shows the prompt (plain: only when the terminal is interactive); when the
  // terminal is interactive, sends what is pending, waits for a key and then
  // erases the prompt.
  bool pause() override;
  // Resets the colours (when coloured), ends an unfinished line and sends what
  // is pending.
  void finish() override;

 private:
  // Called before anything is shown: writes the empty line a plain clear left
  // due.
  void beforeText();

  Keyboard& keyboard_;
  std::string boardName_;
  bool coloured_;
  bool midLine_ = false;
  // Nothing shown since the start or the last clear.
  bool screenEmpty_ = true;
  // A plain clear ended a screen; the empty line comes before the next text.
  bool separatorDue_ = false;
};

}  // namespace quillbay
