#include "textio/TextReader.h"

#include <cstring>

#include "host/Failure.h"
#include "textio/NameRules.h"
#include "textio/SpecialByteMap.h"

namespace quillbay {

namespace {

constexpr int kNul = 0;
constexpr int kLf = 10;
constexpr int kCr = 13;

}  // namespace

TextReader::TextReader(FileSystem& files) : files_(files) {
  line_.reserve(kMaxText);
  wideMap_ = SpecialByteMap::wideAvailable();
}

void TextReader::open(std::string_view name) {
  close();
  name_.assign(name);
  count_ = 0;
  position_ = 0;
  end_ = false;
  sawCr_ = false;
  sawLf_ = false;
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
  std::size_t got = file_->read(block(), kBlock);
  count_ = got;
  position_ = 0;
  if (got == 0) {
    end_ = true;
    return false;
  }
  mapSpecials();
  if (!(sawCr_ && sawLf_)) noteLineEnds();
  return true;
}

void TextReader::noteLineEnds() {
  // Bytes behind a Ctrl-Z are not data.
  std::size_t n = count_;
  if (const void* ctrlZ = std::memchr(block(), 26, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - block());
  }
  sawCr_ = sawCr_ || std::memchr(block(), '\r', n) != nullptr;
  sawLf_ = sawLf_ || std::memchr(block(), '\n', n) != nullptr;
}

void TextReader::mapSpecials() {
  const std::size_t used = (count_ + 63) / 64;
  if (wideMap_) {
    SpecialByteMap::mapWide(block(), specials_, used);
  } else {
    SpecialByteMap::mapPlain(block(), specials_, used);
  }
  for (std::size_t w = used; w < kSpecialWords; ++w) specials_[w] = 0;
  // Bytes past the end of the block are stale: clear their bits, and stand a
  // stop at count_ so that every search ends inside the map.
  const std::size_t last = count_ / 64;
  specials_[last] &= (std::uint64_t{1} << (count_ % 64)) - 1;
  specials_[last] |= std::uint64_t{1} << (count_ % 64);
}

std::size_t TextReader::nextSpecialAfter(std::size_t word) const {
  while (specials_[++word] == 0) {
  }
  return 64 * word + static_cast<std::size_t>(__builtin_ctzll(specials_[word]));
}

int TextReader::stopAtCtrlZ() {
  // The Ctrl-Z and everything after it are no longer data: the buffer ends here.
  --position_;
  count_ = position_;
  end_ = true;
  return kEnd;
}

void TextReader::fail(const char* reason) const { throw Failure("read " + name_, reason); }

void TextReader::failTooLong(const std::string& text) const {
  fail(&text == &line_ ? "line longer than 32766 bytes" : "field longer than 32766 bytes");
}

void TextReader::appendChecked(std::string& text, char byte) const {
  appendChecked(text, &byte, 1);
}

void TextReader::consumeLineEnd() {
  int byte = nextByte();
  if (byte != kLf && byte != kEnd) putBack();
}

const std::string& TextReader::readLine() {
  if (const std::string_view plain = takePlainLine(); plain.data() != nullptr) {
    line_.assign(plain);
    return line_;
  }
  line_.clear();
  const int byte = nextByte();
  if (byte == kEnd) fail("end of data");
  return continueLine(byte);
}

std::string_view TextReader::readLineAcross() {
  if (position_ == count_ || nextSpecial(position_) != count_) return readLine();
  // The rest of the block is plain: carry it in front of the next block.
  const std::size_t tail = count_ - position_;
  char* const start = block() - tail;
  if (tail <= kShortTail && count_ >= kShortTail) {
    // The usual short tail: a fixed-length copy of the block's last bytes, which
    // compiles to a few vector moves instead of a call.
    std::memcpy(block() - kShortTail, block() + count_ - kShortTail, kShortTail);
  } else {
    std::memcpy(start, block() + position_, tail);
  }
  position_ = count_;
  if (refill()) {
    if (const std::string_view head = takePlainLine(); head.data() != nullptr) {
      return std::string_view(start, tail + head.size());
    }
  }
  line_.assign(start, tail);
  return continueLine(nextByte());
}

const std::string& TextReader::continueLine(int byte) {
  // A lone LF belongs to the line, and so does a CR that comes directly after
  // one or more such LFs: only a CR after any other byte ends the line.
  bool afterLf = false;
  for (;; byte = nextByte()) {
    switch (byte) {
      case kEnd:
        return line_;
      case kCr:
        if (!afterLf) {
          // The usual CR LF inside the buffer needs no byte-by-byte step.
          if (position_ < count_ && block()[position_] == '\n') {
            ++position_;
          } else {
            consumeLineEnd();
          }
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
        position_ = nextSpecial(position_);
        appendChecked(line_, block() + start, position_ - start);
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

bool TextReader::atEndOfBlock() {
  if (nextByte() == kEnd) return true;
  putBack();
  return false;
}

}  // namespace quillbay
