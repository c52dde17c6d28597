#include "textio/TextReader.h"

#include "platform/Failure.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

constexpr int kNul = 0;
constexpr int kLf = 10;
constexpr int kCr = 13;

// A byte that a line read copies without a second look.
bool isPlain(char c) { return c != '\0' && c != '\n' && c != '\r' && c != '\x1a'; }

}  // namespace

TextReader::TextReader(FileSystem& files) : files_(files) { line_.reserve(kMaxText); }

void TextReader::open(std::string_view name) {
  close();
  name_.assign(name);
  count_ = 0;
  position_ = 0;
  end_ = false;
  file_ = files_.openRead(NameRules::canonical(name, files_));
}

void TextReader::close() {
  if (!file_) return;
  std::unique_ptr<File> file = std::move(file_);
  count_ = 0;
  position_ = 0;
  end_ = false;
  file->close();
}

bool TextReader::refill() {
  if (end_) return false;
  if (!file_) fail("no file open");
  std::size_t got = file_->read(buffer_, kBlock);
  count_ = got;
  position_ = 0;
  if (got == 0) {
    end_ = true;
    return false;
  }
  return true;
}

int TextReader::stopAtCtrlZ() {
  // The Ctrl-Z and everything after it are no longer data: the buffer ends here.
  --position_;
  count_ = position_;
  end_ = true;
  return kEnd;
}

void TextReader::fail(const char* reason) const { throw Failure("read " + name_, reason); }

void TextReader::appendChecked(std::string& text, const char* bytes, std::size_t n) const {
  if (text.size() + n > kMaxText) {
    fail(&text == &line_ ? "line longer than 32766 bytes" : "field longer than 32766 bytes");
  }
  text.append(bytes, n);
}

void TextReader::appendChecked(std::string& text, char byte) const {
  appendChecked(text, &byte, 1);
}

void TextReader::consumeLineEnd() {
  int byte = nextByte();
  if (byte != kLf && byte != kEnd) putBack();
}

const std::string& TextReader::readLine() {
  line_.clear();
  int byte = nextByte();
  if (byte == kEnd) fail("end of data");
  // A lone LF belongs to the line, and so does a CR that comes directly after
  // one or more such LFs: only a CR after any other byte ends the line.
  bool afterLf = false;
  for (;; byte = nextByte()) {
    switch (byte) {
      case kEnd:
        return line_;
      case kCr:
        if (!afterLf) {
          consumeLineEnd();
          return line_;
        }
        appendChecked(line_, '\r');
        afterLf = false;
        break;
      case kLf:
        appendChecked(line_, '\n');
        afterLf = true;
        break;
      case kNul:
        afterLf = false;
        break;
      default: {
        afterLf = false;
        // Take the rest of the plain run straight from the buffer.
        std::size_t start = position_ - 1;
        while (position_ < count_ && isPlain(buffer_[position_])) ++position_;
        appendChecked(line_, buffer_ + start, position_ - start);
        break;
      }
    }
  }
}

std::string TextReader::readField() {
  int byte = nextByte();
  while (byte == ' ') byte = nextByte();
  if (byte == kEnd) fail("end of data");

  std::string collected;
  if (byte == '"') {
    for (byte = nextByte(); byte != kEnd && byte != '"'; byte = nextByte()) {
      if (byte != kNul) appendChecked(collected, static_cast<char>(byte));
    }
    do byte = nextByte();
    while (byte == ' ');
    if (byte == kCr) {
      consumeLineEnd();
    } else if (byte != ',' && byte != kEnd) {
      putBack();
    }
    return collected;
  }

  // Unquoted: LFs are dropped, and so is a CR directly after them.
  bool afterLf = false;
  for (; byte != kEnd && byte != ','; byte = nextByte()) {
    if (byte == kCr) {
      if (!afterLf) {
        consumeLineEnd();
        break;
      }
      afterLf = false;
      continue;
    }
    afterLf = byte == kLf;
    if (byte != kLf && byte != kNul) appendChecked(collected, static_cast<char>(byte));
  }

  std::size_t start = collected.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  if (collected[start] == '"') {
    std::size_t quote = collected.find('"', start + 1);
    if (quote == std::string::npos) return collected.substr(start + 1);
    return collected.substr(start + 1, quote - start - 1);
  }
  std::size_t last = collected.find_last_not_of(' ');
  return collected.substr(start, last - start + 1);
}

bool TextReader::atEnd() {
  if (nextByte() == kEnd) return true;
  putBack();
  return false;
}

}  // namespace quillbay
