// Fingerprint folds bytes into a 64-bit value (FNV-1a) that tells two texts apart
// with near certainty: a cheap check that a piece of a file is still what it
// was, never a protection against a file made to collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillbay {

class Fingerprint {
 public:
  void add(const char* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      value_ = (value_ ^ static_cast<unsigned char>(bytes[i])) * kPrime;
    }
  }
  void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
  std::uint64_t value() const { return value_; }

  // Sixteen lower-case hexadecimal digits.
  static std::string hex(std::uint64_t value) {
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 15];
    return text;
  }

 private:
  static constexpr std::uint64_t kPrime = 0x100000001b3;
  std::uint64_t value_ = 0xcbf29ce484222325;
};

}  // namespace quillbay
