#include "textio/ControlMap.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quillbay {
namespace {

// The rule the map keeps: a byte is marked when it is up to Ctrl-Z (26) and is
// not a TAB.
bool marked(char byte) {
  const unsigned char value = static_cast<unsigned char>(byte);
  return value <= 26 && value != '\t';
}

// Random bytes, many of them next to the edge of the rule and at the ends of
// the byte range, where a word-wide comparison could carry or borrow.
std::string randomBytes(std::mt19937& random, std::size_t n) {
  constexpr std::array<unsigned char, 15> kEdges = {0,  1,  8,  9,   10,  13,  25, 26,
                                                    27, 28, 32, 127, 128, 154, 255};
  std::string bytes(n, '\0');
  for (char& byte : bytes) {
    const unsigned draw = random() % 4;
    byte = static_cast<char>(draw == 0 ? random() % 256 : kEdges[random() % kEdges.size()]);
  }
  return bytes;
}

TEST(ControlMapTest, APieceMarksExactlyTheControlBytesUpToCtrlZButTheTab) {
  std::mt19937 random(1);
  for (int round = 0; round < 2000; ++round) {
    const std::string bytes = randomBytes(random, ControlMap::kPiece);
    const std::uint64_t bits = ControlMap::mapPiece(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_EQ((bits >> i) & 1, marked(bytes[i]) ? 1u : 0u)
          << "round " << round << ", byte " << i << " = "
          << int(static_cast<unsigned char>(bytes[i]));
    }
  }
}

TEST(ControlMapTest, NextFindsTheFirstMarkedByteOrTheEndOnRandomBlocks) {
  constexpr std::size_t kCapacity = 4096;
  std::mt19937 random(2);
  ControlMap map(kCapacity);
  std::vector<std::size_t> counts = {0, 1, 63, 64, 65, 127, 128, kCapacity - 1, kCapacity};
  for (int i = 0; i < 40; ++i) counts.push_back(random() % (kCapacity + 1));
  for (const std::size_t count : counts) {
    // Sparse marks as well as dense ones, so that searches cross empty words;
    // the bytes past count are marked bytes, which the map must leave out.
    for (const unsigned ordinaryShare : {0u, 90u, 999u}) {
      SCOPED_TRACE("count " + std::to_string(count) + ", ordinary bytes per mille " +
                   std::to_string(ordinaryShare));
      std::string block = randomBytes(random, count);
      for (char& byte : block)
        if (random() % 1000 < ordinaryShare) byte = 'x';
      block.resize(kCapacity, '\r');
      map.map(block.data(), count);
      // The answer for each start, by the plain rule.
      std::vector<std::size_t> expected(count + 1, count);
      for (std::size_t from = count; from-- > 0;)
        expected[from] = marked(block[from]) ? from : expected[from + 1];
      // Every start in turn, from the last one down, so that no search goes on
      // from the one before; then the marked bytes one after another, as a
      // reader goes through them, now and then skipping one.
      for (std::size_t from = count + 1; from-- > 0;)
        ASSERT_EQ(map.next(from), expected[from]) << "from " << from;
      for (std::size_t from = 0; from <= count;) {
        const std::size_t at = map.next(from);
        ASSERT_EQ(at, expected[from]) << "on from " << from;
        if (at == count) break;
        from = at + 1 + (random() % 8 == 0 ? 1 : 0);
      }
    }
  }
}

}  // namespace
}  // namespace quillbay
