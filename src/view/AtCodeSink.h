// AtCodeSink receives what a display file asks of the caller's screen, one
// request at a time, as AtCodeParser finds it: glyph bytes, line ends and
// the meaning of each recognised display code. A terminal and an HTML page are
// the two sinks.
#pragma once

#include "console/Colour.h"

namespace quillbay {

class AtCodeSink {
 public:
  AtCodeSink() = default;
  AtCodeSink(const AtCodeSink&) = delete;
  AtCodeSink& operator=(const AtCodeSink&) = delete;
  virtual ~AtCodeSink() = default;

  // One code page 437 byte to be shown as its glyph; control bytes included.
  virtual void glyph(unsigned char byte) = 0;
  // The end of a line (CR LF, or a CR or LF on its own).
  virtual void lineEnd() = 0;
  // "@CLS@": the screen is cleared and writing starts at the top left.
  virtual void clear() = 0;
  // "@XY@": X is the background and Y the foreground, each 0-15.
  virtual void colour(Colour colour) = 0;
  // "@BBS@": the board's name.
  virtual void boardName() = 0;
  // "@PAUSE@": a pause prompt. Returns false when the reader asked to stop; the
  // rest of the file is then not shown.
  virtual bool pause() = 0;
  // After the last byte of the file (or a stop at a pause).
  virtual void finish() = 0;
};

}  // namespace quillbay
