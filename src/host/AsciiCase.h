// AsciiCase folds the ASCII letters a-z to upper case and leaves every other
// byte as it is, as DOS names are folded. Code page 437 letters above 127 are
// never folded.
#pragma once

namespace quillbay {

class AsciiCase {
 public:
  AsciiCase() = delete;

  static constexpr char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
};

}  // namespace quillbay
