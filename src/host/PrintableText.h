// PrintableText makes bytes safe to print on a terminal: names and extensions
// come from the board's files and may hold control bytes or escape sequences,
// which would move the cursor, change colours or break a message in two.
#pragma once

#include <string>
#include <string_view>

namespace quillbay {

class PrintableText {
 public:
  // bytes with every byte below 32 and above 126 written as \xHH (two lower-case
  // hex digits); all other bytes, the backslash among them, as they are.
  static std::string escape(std::string_view bytes);
};

}  // namespace quillbay
