/*
 * Holds two ways of building a bit map of the bytes 0 to 26, one 64-bit word for 64 bytes, to the
 * result of a simple loop. Both forms get the same block, and the wide one runs only where
 * wideAvailable allows it.
 */
#include "textio/SpecialByteMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace quillbay {
namespace {

// The map by its definition, one byte at a time.
std::vector<std::uint64_t> byDefinition(const std::vector<char>& bytes) {
  // Needs a multiple of 64 bytes, as a shorter tail would have no word.
  std::vector<std::uint64_t> words(bytes.size() / 64, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Without the cast, bytes from 128 up could be negative and count as marked. Byte 70 sets bit
    // 6 of word 1.
    if (static_cast<unsigned char>(bytes[i]) <= 26) words[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return words;
}

TEST(SpecialByteMapTest, BothFormsMarkExactlyTheBytesUpTo26) {
  std::vector<char> bytes(512);
  // Every byte value at every position of a word, then random blocks.
  for (int value = 0; value < 256; ++value) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // For value 26 each word must have just bit 26 set, since 'A' is 65.
      bytes[i] = static_cast<char>(i % 64 == static_cast<std::size_t>(value % 64) ? value : 'A');
    }
    std::vector<std::uint64_t> expected = byDefinition(bytes);
    std::vector<std::uint64_t> plain(8), wide(8);
    SpecialByteMap::mapPlain(bytes.data(), plain.data(), 8);
    EXPECT_EQ(plain, expected) << value;
    if (SpecialByteMap::wideAvailable()) {
      SpecialByteMap::mapWide(bytes.data(), wide.data(), 8);
      EXPECT_EQ(wide, expected) << value;
    }
  }
  std::mt19937 random(26);
  for (int round = 0; round < 200; ++round) {
    for (char& byte : bytes) byte = static_cast<char>(random() % 40);  // mostly specials
    std::vector<std::uint64_t> expected = byDefinition(bytes);
    std::vector<std::uint64_t> plain(8), wide(8);
    SpecialByteMap::mapPlain(bytes.data(), plain.data(), 8);
    EXPECT_EQ(plain, expected);
    if (SpecialByteMap::wideAvailable()) {
      SpecialByteMap::mapWide(bytes.data(), wide.data(), 8);
      EXPECT_EQ(wide, expected);
    }
  }
}

}  // namespace
}  // namespace quillbay
