// AtCodeParser reads the bytes of a display file the way the host shows
// it to a caller: plain bytes are glyphs, CR LF ends a line, a word or two
// hexadecimal digits between "@" signs is a display code, and the first Ctrl-Z
// (byte 26) ends the file's data. Each finding goes to an AtCodeSink, which
// turns it into terminal output or a page.
#pragma once

#include <cstddef>
#include <string_view>

#include "view/AtCodeSink.h"

namespace quillbay {

class AtCodeParser {
 public:
  // sink must outlive the parser.
  explicit AtCodeParser(AtCodeSink& sink);
  AtCodeParser(const AtCodeParser&) = delete;
  AtCodeParser& operator=(const AtCodeParser&) = delete;

  // Hands the file up to its first Ctrl-Z to the sink, then calls
  // AtCodeSink::finish; the Ctrl-Z and every byte after it are never shown.
  // Codes: "@CLS@", "@NOSTOP@" (shows nothing), "@PAUSE@", "@BBS@" and "@XY@"
  // with X and Y hexadecimal digits in either case. Anything else between "@"
  // signs, and an "@" with no partner, is shown as it stands. Returns false
  // when the sink asked to stop at a pause.
  bool parse(std::string_view file);

 private:
  // The length of the code that starts at file[at] (an "@"), 0 when none does;
  // a code that asks to stop sets stop.
  std::size_t code(std::string_view file, std::size_t at, bool& stop);

  AtCodeSink& sink_;
};

}  // namespace quillbay
