// SpecialByteMap marks, 64 bytes to a word, the bytes of a text-file block that a
// line read must look at: every byte up to 26 (Ctrl-Z), which takes in NUL, LF
// and CR. The reader jumps from mark to mark instead of testing every byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillbay {

class SpecialByteMap {
 public:
  SpecialByteMap() = delete;

  // words[w] bit i is set when bytes[64 * w + i] <= 26, for w below count;
  // 64 * count bytes are read. The plain form runs on any processor.
  static void mapPlain(const char* bytes, std::uint64_t* words, std::size_t count);
  // The same map 32 bytes at a time; call it only when wideAvailable().
  static void mapWide(const char* bytes, std::uint64_t* words, std::size_t count);
  // Whether this processor runs mapWide (AVX2).
  static bool wideAvailable();
};

}  // namespace quillbay
