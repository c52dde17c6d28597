// TerminalCapability decides what standard output can show, for both programs:
// a screen drawn with cursor moves only on a terminal whose TERM is set and not
// "dumb", and colours on such a screen unless NO_COLOR is set and not empty.
#pragma once

#include <string_view>

namespace quillbay {

class TerminalCapability {
 public:
  // outputIsTerminal: whether standard output is a terminal; term and noColour:
  // the values of TERM and NO_COLOR, empty when unset.
  TerminalCapability(bool outputIsTerminal, std::string_view term, std::string_view noColour);
  // The same from this process's TERM and NO_COLOR.
  static TerminalCapability fromEnvironment(bool outputIsTerminal);

  // Whether a screen can be drawn there: cursor moves, the alternate screen.
  bool drawsScreen() const { return drawsScreen_; }
  // Whether that screen may be coloured; never without a screen.
  bool coloured() const { return coloured_; }

 private:
  bool drawsScreen_;
  bool coloured_;
};

}  // namespace quillbay
