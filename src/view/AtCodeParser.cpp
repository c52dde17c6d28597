#include "view/AtCodeParser.h"

namespace quillbay {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;

// The value of a hexadecimal digit, or -1.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

AtCodeParser::AtCodeParser(AtCodeSink& sink) : sink_(sink) {}

bool AtCodeParser::parse(std::string_view file) {
  // A Ctrl-Z ends a file's data, as it does for every file the board reads.
  file = file.substr(0, file.find(kCtrlZ));
  bool stop = false;
  std::size_t at = 0;
  while (at < file.size() && !stop) {
    const char c = file[at];
    if (c == kCR) {
      sink_.lineEnd();
      at += (at + 1 < file.size() && file[at + 1] == kLF) ? 2 : 1;
    } else if (c == kLF) {
      sink_.lineEnd();
      ++at;
    } else if (c == '@') {
      const std::size_t length = code(file, at, stop);
      if (length == 0) {
        sink_.glyph('@');
        ++at;
      } else {
        at += length;
      }
    } else {
      sink_.glyph(static_cast<unsigned char>(c));
      ++at;
    }
  }
  sink_.finish();
  return !stop;
}

std::size_t AtCodeParser::code(std::string_view file, std::size_t at, bool& stop) {
  const std::string_view rest = file.substr(at + 1);
  const std::size_t close = rest.find('@');
  if (close == std::string_view::npos) return 0;
  const std::string_view word = rest.substr(0, close);
  const std::size_t length = word.size() + 2;
  if (word == "CLS") {
    sink_.clear();
  } else if (word == "NOSTOP") {
  } else if (word == "BBS") {
    sink_.boardName();
  } else if (word == "PAUSE") {
    stop = !sink_.pause();
  } else if (word.size() == 2 && hexValue(word[0]) >= 0 && hexValue(word[1]) >= 0) {
    sink_.colour(Colour{static_cast<std::uint8_t>(hexValue(word[1])),
                        static_cast<std::uint8_t>(hexValue(word[0]))});
  } else {
    return 0;
  }
  return length;
}

}  // namespace quillbay
