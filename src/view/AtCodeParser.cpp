/*
 * A single left-to-right scan, show(), splits the bytes into glyphs, line ends and codes, and
 * stops early at a tail it cannot decide yet. feed() keeps that tail in held_ and puts it before
 * the next piece, so the result does not depend on where the pieces are cut; end() scans the tail
 * once more with last set, so nothing is left waiting. Once ended_ or stopped_ is set, feed()
 * takes no more bytes.
 */
#include "view/AtCodeParser.h"

namespace quillbay {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;

// The longest word of a code ("NOSTOP"): an "@" followed by more bytes than
// this without a partner starts no code.
constexpr std::size_t kLongestWord = 6;

// The value of a hexadecimal digit, or -1.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

AtCodeParser::AtCodeParser(AtCodeSink& sink) : sink_(sink) {}

bool AtCodeParser::feed(std::string_view piece) {
  if (ended_ || stopped_) return false;
  // A Ctrl-Z ends a file's data, as it does for every file the board reads.
  const std::size_t ctrlZ = piece.find(kCtrlZ);
  if (ctrlZ != std::string_view::npos) {
    piece = piece.substr(0, ctrlZ);
    ended_ = true;
  }
  std::string_view data = piece;
  if (!held_.empty()) data = held_.append(piece);
  // The tail gets a string of its own before held_ is assigned, because data may be a view of
  // held_ itself.
  std::string rest(data.substr(show(data, ended_)));
  held_ = std::move(rest);
  return !ended_ && !stopped_;
}

bool AtCodeParser::end() {
  if (!stopped_) show(held_, true);
  held_.clear();
  sink_.finish();
  return !stopped_;
}

bool AtCodeParser::parse(std::string_view file) {
  feed(file);
  return end();
}

std::size_t AtCodeParser::show(std::string_view data, bool last) {
  std::size_t at = 0;
  while (at < data.size() && !stopped_) {
    const char c = data[at];
    if (c == kCR) {
      if (at + 1 == data.size() && !last) break;
      sink_.lineEnd();
      at += (at + 1 < data.size() && data[at + 1] == kLF) ? 2 : 1;
    } else if (c == kLF) {
      sink_.lineEnd();
      ++at;
    } else if (c == '@') {
      // One byte more than the longest word is looked at, so the closing "@" of "@NOSTOP@", at
      // offset 6, is still found.
      const std::string_view after = data.substr(at + 1, kLongestWord + 1);
      const std::size_t close = after.find('@');
      // A piece ending in "@CL" waits here, since "S@" may follow; seven bytes without a partner
      // rule a code out.
      if (close == std::string_view::npos && after.size() <= kLongestWord && !last) break;
      if (close != std::string_view::npos && code(after.substr(0, close))) {
        at += close + 2;
      } else {
        // Just the "@" is taken, so its partner can still open a code: "@x@CLS@" shows "@x" and
        // then clears.
        sink_.glyph('@');
        ++at;
      }
    } else {
      sink_.glyph(static_cast<unsigned char>(c));
      ++at;
    }
  }
  return at;
}

bool AtCodeParser::code(std::string_view word) {
  if (word == "CLS") {
    sink_.clear();
  } else if (word == "NOSTOP") {
  } else if (word == "BBS") {
    sink_.boardName();
  } else if (word == "PAUSE") {
    stopped_ = !sink_.pause();
  } else if (word.size() == 2 && hexValue(word[0]) >= 0 && hexValue(word[1]) >= 0) {
    // The second digit is the foreground: "@1F@" gives foreground 15 on background 1.
    sink_.colour(Colour{static_cast<std::uint8_t>(hexValue(word[1])),
                        static_cast<std::uint8_t>(hexValue(word[0]))});
  } else {
    return false;
  }
  return true;
}

}  // namespace quillbay
