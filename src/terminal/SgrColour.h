// SgrColour maps the IBM PC text palette onto the 16-colour SGR parameters of an
// ECMA-48 terminal: IBM orders blue before red, the SGR digits red before blue.
#pragma once

#include <string>

#include "console/Colour.h"

namespace quillbay {

class SgrColour {
 public:
  SgrColour() = delete;

  // 30-37 for the IBM foregrounds 0-7, 90-97 for the bright ones 8-15.
  static constexpr int foreground(int ibm) { return (ibm < 8 ? 30 : 90) + kOrder[ibm & 7]; }
  // 40-47 for the IBM backgrounds 0-7, 100-107 for 8-15.
  static constexpr int background(int ibm) { return (ibm < 8 ? 40 : 100) + kOrder[ibm & 7]; }
  // Appends the sequence that selects colour, "ESC[f;bm" (each part 0-15).
  static void append(std::string& out, Colour colour);

 private:
  // The SGR colour digit of each of the first eight IBM colours.
  static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
};

}  // namespace quillbay
