// ControlMap marks the control bytes of a text block up to Ctrl-Z (26) but the
// TAB: the NUL, LF, CR and Ctrl-Z that a line read acts on, and the rare other
// control bytes that it passes over. The text reader maps each block it takes,
// in portable code that the compiler makes many bytes at a time of, and then
// finds the next of these bytes a 64-bit word at a time instead of looking at
// every byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace quillbay {

class ControlMap {
 public:
  // The map is made of pieces of this many bytes, one map word each.
  static constexpr std::size_t kPiece = 64;

  // A map for blocks of up to capacity bytes.
  explicit ControlMap(std::size_t capacity);
  ControlMap(const ControlMap&) = delete;
  ControlMap& operator=(const ControlMap&) = delete;

  // Maps bytes [0, count) of block, count at most the capacity, and marks count
  // as the end. It reads the whole pieces that hold those bytes, so block must be
  // readable up to count rounded up to a multiple of kPiece; no search finds a
  // byte past count.
  void map(const char* block, std::size_t count);
  // The first marked byte at or after from, or the end marked by map(); from
  // must not lie past that end.
  std::size_t next(std::size_t from) const {
    // The 64 bits from from on, taken across two words of the map.
    const std::size_t word = from / kPiece;
    const unsigned shift = static_cast<unsigned>(from % kPiece);
    const std::uint64_t bits = (words_[word] >> shift) | ((words_[word + 1] << 1) << (63 - shift));
    if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
    return nextAfter(word + 1);
  }

  // Bit i is set when byte i of the kPiece bytes at bytes is up to Ctrl-Z and
  // not a TAB.
  static std::uint64_t mapPiece(const char* bytes);
  // The kPiece bytes at marks, each 0 or 1, as the bits of a word: bit i is
  // byte i.
  static std::uint64_t gather(const unsigned char* marks) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < kPiece / 8; ++k)
      bits |= (word(marks + 8 * k) * kGather >> 56) << (8 * k);
    return bits;
  }

 private:
  // Multiplied by a word whose bytes are each 0 or 1, it gathers byte i into bit
  // 56 + i of the product, with nothing carried into those eight bits.
  static constexpr std::uint64_t kGather = 0x0102040810204080;

  // Eight bytes as a word, byte i in bits 8i to 8i + 7, on any host.
  static std::uint64_t word(const unsigned char* bytes) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&value, bytes, sizeof value);
    } else {
      for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    }
    return value;
  }

  // The first marked byte in word or a later one.
  std::size_t nextAfter(std::size_t word) const;

  // One word per piece, and two more: the end bit may stand just past a full
  // block, and a search reads two neighbouring words.
  std::unique_ptr<std::uint64_t[]> words_;
};

}  // namespace quillbay
