// AtCodeParser reads the bytes of a display file the way the host shows
// it to a caller: plain bytes are glyphs, CR LF ends a line, a word or two
// hexadecimal digits between "@" signs is a display code, and the first Ctrl-Z
// (byte 26) ends the file's data. Each finding goes to an AtCodeSink, which
// turns it into terminal output or a page. The file may come in pieces of any
// size, so that it is shown as it is read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "view/AtCodeSink.h"

namespace quillbay {

class AtCodeParser {
 public:
  // sink must outlive the parser.
  explicit AtCodeParser(AtCodeSink& sink);
  AtCodeParser(const AtCodeParser&) = delete;
  AtCodeParser& operator=(const AtCodeParser&) = delete;

  // Hands the next piece of the file to the sink. A piece may end anywhere,
  // inside a code or between a CR and its LF: the few bytes whose meaning the
  // next piece decides wait for it. Codes: "@CLS@", "@NOSTOP@" (shows
  // nothing), "@PAUSE@", "@BBS@" and "@XY@" with X and Y hexadecimal digits in
  // either case. Anything else between "@" signs, and an "@" with no partner,
  // is shown as it stands. Returns whether more of the file is wanted: not
  // after the first Ctrl-Z, which and every byte after it are never shown, nor
  // once the sink asked to stop at a pause.
  bool feed(std::string_view piece);
  // After the last piece: shows what waited, calls AtCodeSink::finish, and
  // returns false when the sink asked to stop at a pause.
  bool end();
  // The whole file at once: feed, then end.
  bool parse(std::string_view file);

 private:
  // Shows data from its start and returns how many bytes it took; it stops
  // before a byte whose meaning depends on bytes after data, unless last.
  std::size_t show(std::string_view data, bool last);
  // Acts on the code named by word, the bytes between two "@" signs; false
  // when it names none.
  bool code(std::string_view word);

  AtCodeSink& sink_;
  // The undecided end of the pieces so far: a CR, or an "@" and a few bytes.
  std::string held_;
  bool ended_ = false;
  bool stopped_ = false;
};

}  // namespace quillbay
