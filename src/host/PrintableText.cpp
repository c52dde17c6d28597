/*
 * Copies printable ASCII through and spells out other bytes in hex.
 */
#include "host/PrintableText.h"

namespace quillbay {

std::string PrintableText::escape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    // Unsigned, so that both kHex indexes stay within 0-15: byte 27 gives 1 and 11, "1b".
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace quillbay
