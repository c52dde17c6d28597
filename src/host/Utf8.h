// Utf8 makes a host's bytes (a path, which the host keeps as bytes in no fixed
// encoding) into text that a Unicode document can hold.
#pragma once

#include <string>
#include <string_view>

namespace quillbay {

class Utf8 {
 public:
  // bytes as they are where they are well-formed UTF-8; each other byte as
  // U+FFFD, one for every byte (an overlong form, a surrogate, a cut sequence).
  static std::string repaired(std::string_view bytes);
};

}  // namespace quillbay
