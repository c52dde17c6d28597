// AsciiCase folds the ASCII letters a-z to upper case and leaves every other
// byte as it is, as DOS names are folded. Code page 437 letters above 127 are
// never folded.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillbay {

class AsciiCase {
 public:
  AsciiCase() = delete;

  static constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // Whether a and b are equal with their letters folded.
  static constexpr bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
  }
};

}  // namespace quillbay
