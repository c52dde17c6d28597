#include "textio/ControlMap.h"

namespace quillbay {

namespace {

constexpr unsigned char kLast = 26;  // the last byte marked, Ctrl-Z
// Not marked: text holds it often, and a line read never acts on it.
constexpr unsigned char kTab = 9;

}  // namespace

ControlMap::ControlMap(std::size_t capacity)
    : words_(std::make_unique<std::uint64_t[]>((capacity + kPiece - 1) / kPiece + 2)) {
  words_[0] = 1;  // an empty block
}

std::uint64_t ControlMap::mapPiece(const char* bytes) {
  // One byte per byte, 0 or 1, in a loop the compiler does many bytes at a
  // time; then each eight of them gathered into eight bits of the map.
  unsigned char marks[kPiece];
  for (std::size_t i = 0; i < kPiece; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    marks[i] = (byte <= kLast) & (byte != kTab);
  }
  return gather(marks);
}

void ControlMap::map(const char* block, std::size_t count) {
  const std::size_t pieces = (count + kPiece - 1) / kPiece;
  for (std::size_t p = 0; p < pieces; ++p) words_[p] = mapPiece(block + kPiece * p);
  words_[pieces] = 0;
  words_[pieces + 1] = 0;
  // The end bit stops every search before the bytes past count.
  words_[count / kPiece] |= std::uint64_t{1} << (count % kPiece);
}

std::size_t ControlMap::nextAfter(std::size_t word) const {
  // The window of next() held the low bits of this word; the end bit ends the
  // search.
  while (words_[word] == 0) ++word;
  return kPiece * word + static_cast<std::size_t>(std::countr_zero(words_[word]));
}

}  // namespace quillbay
