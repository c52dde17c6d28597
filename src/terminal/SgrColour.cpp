/*
 * Writes a colour pair as one terminal sequence: IBM 1 on 4 becomes ESC[34;41m.
 */
#include "terminal/SgrColour.h"

#include <charconv>

namespace quillbay {

namespace {

void appendNumber(std::string& out, int value) {
  char digits[4];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

void SgrColour::append(std::string& out, Colour colour) {
  out += "\x1b[";
  // Masking keeps both parts within the sixteen colours.
  appendNumber(out, foreground(colour.foreground & 15));
  out += ';';
  appendNumber(out, background(colour.background & 15));
  out += 'm';
}

}  // namespace quillbay
