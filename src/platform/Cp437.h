// Cp437 maps a code page 437 glyph byte to the UTF-8 text of its character, so
// that a cell can be shown on a Unicode terminal or page. Control bytes map to
// their glyphs (a smiling face for 1, a house for 127), never to themselves.
#pragma once

#include <string_view>

namespace quillbay {

class Cp437 {
 public:
  // The UTF-8 bytes of the glyph for byte; byte 0 and byte 32 are a blank and
  // byte 255 is a no-break space.
  static std::string_view utf8(unsigned char byte);
};

}  // namespace quillbay
