// Cp437 maps a code page 437 byte to the UTF-8 text of its character: as a
// glyph, so that a cell can be shown on a Unicode terminal or page (control
// bytes map to their glyphs, a smiling face for 1, a house for 127, never to
// themselves), or as text, so that a name from the board's files reads the same
// in a Unicode document.
#pragma once

#include <string>
#include <string_view>

namespace quillbay {

class Cp437 {
 public:
  // The UTF-8 bytes of the glyph for byte; byte 0 and byte 32 are a blank and
  // byte 255 is a no-break space.
  static std::string_view utf8(unsigned char byte);
  // Text from outside a display file (a command-line argument): its bytes kept,
  // control bytes (0-31 and 127) shown as their glyphs, so none reaches a
  // terminal or page as a control.
  static std::string controlsAsGlyphs(std::string_view text);
  // Text in code page 437 as UTF-8: the ASCII bytes (0-127, controls included)
  // as themselves, each byte from 128 up as its character ("\x82" as U+00E9).
  static std::string decoded(std::string_view text);
};

}  // namespace quillbay
