// HtmlPage turns a display file into one self-contained HTML page that a
// sysop can publish: a monospace block per screen, the VGA text palette, the
// code page 437 glyphs as Unicode characters, and a viewport line so that a
// phone shows it at its own width. "@PAUSE@" and "@NOSTOP@" show nothing on a
// page; "@CLS@" starts a new screen block once the current one shows something.
#pragma once

#include <string>
#include <string_view>

#include "host/TerminalSink.h"
#include "view/StreamedPage.h"

namespace quillbay {

class HtmlPage : public StreamedPage {
 public:
  // The page goes to out, which must outlive it; a send that out refuses
  // raises a Failure. title names the page (the board's or the file's name);
  // boardName is shown for "@BBS@". Both are escaped; control bytes in them are
  // shown as glyphs.
  HtmlPage(TerminalSink& out, std::string_view title, std::string_view boardName);

  void glyph(unsigned char byte) override;
  void lineEnd() override;
  void clear() override;
  void colour(Colour colour) override;
  void boardName() override;
  bool pause() override;
  void finish() override;

 private:
  void beforeText();
  void closeSpan();

  std::string boardName_;
  Colour colour_;
  bool coloured_ = false;
  bool spanOpen_ = false;
  bool screenEmpty_ = true;
};

}  // namespace quillbay
