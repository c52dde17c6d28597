#include "textio/TextReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "host/Failure.h"
#include "textio/Fingerprint.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

// A fingerprint reads the file this much at a time.
constexpr std::size_t kPrintPiece = 4096;

}  // namespace

TextReader::TextReader(FileSystem& files, StopFlag& stop)
    : files_(files),
      stop_(stop),
      block_(std::make_unique<char[]>(kBlock + kCopySlack)),
      line_(std::make_unique<char[]>(kMaxText + kCopySlack)) {}

void TextReader::open(std::string_view name, std::uint64_t from, std::uint64_t limit) {
  close();
  open(NameRules::canonical(name, files_), name, from, limit);
}

void TextReader::open(const DosName& file, std::string_view name, std::uint64_t from,
                      std::uint64_t limit) {
  close();
  name_.assign(name);
  sawCr_ = false;
  sawLf_ = false;
  file_ = files_.openRead(file);
  limit_ = limit;
  if (from != 0) startAt(from, limit);
}

void TextReader::startAt(std::uint64_t from, std::uint64_t limit) {
  if (!file_) fail("no file open");
  count_ = 0;
  position_ = 0;
  base_ = 0;
  end_ = false;
  unended_ = false;
  limit_ = limit;
  map_.map(block_.get(), 0);
  file_->seek(0);
  if (from == 0) return;
  // The byte before the start is read as the last of a first block, so that a
  // CR there ends its line and an LF at the start is consumed with it.
  base_ = from - 1;
  file_->seek(base_);
  if (!refill()) return;
  position_ = 1;
  if (block_[0] == kCr) skipLineFeed();
  // The line ends before the start were not read: only the data counts.
  sawCr_ = false;
  sawLf_ = false;
  if (position_ < count_) noteLineEnds(position_);
}

void TextReader::close() {
  count_ = 0;
  position_ = 0;
  base_ = 0;
  limit_ = std::numeric_limits<std::uint64_t>::max();
  end_ = false;
  unended_ = false;
  map_.map(block_.get(), 0);
  if (!file_) return;
  std::unique_ptr<File> file = std::move(file_);
  file->close();
}

std::uint64_t TextReader::size() {
  if (!file_) fail("no file open");
  return file_->size();
}

std::uint64_t TextReader::fingerprint(std::uint64_t from, std::uint64_t to) {
  if (!file_) fail("no file open");
  const std::uint64_t value = fingerprint(*file_, from, to);
  // The next block is read where the last one ended.
  file_->seek(base_ + count_);
  return value;
}

std::uint64_t TextReader::fingerprint(File& file, std::uint64_t from, std::uint64_t to) {
  Fingerprint print;
  char bytes[kPrintPiece];
  file.seek(from);
  while (from < to) {
    const std::size_t n =
        file.read(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(kPrintPiece, to - from)));
    if (n == 0) break;
    print.add(bytes, n);
    from += n;
  }
  return print.value();
}

FileIdentity TextReader::identity() {
  if (!file_) fail("no file open");
  return file_->identity();
}

TextReader::Rest TextReader::rest() {
  if (!file_) fail("no file open");
  return Rest{file_.get(), offset(), base_, limit_};
}

void TextReader::endAt(std::uint64_t end, bool sawCr, bool sawLf) {
  base_ = end;
  count_ = 0;
  position_ = 0;
  map_.map(block_.get(), 0);
  end_ = true;
  sawCr_ = sawCr_ || sawCr;
  sawLf_ = sawLf_ || sawLf;
}

void TextReader::failLineTooLong() const { fail("line longer than 32766 bytes"); }

bool TextReader::refill() {
  if (end_) return false;
  if (!file_) fail("no file open");
  stop_.check();
  base_ += count_;
  const std::size_t room =
      static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, limit_ - std::min(limit_, base_)));
  count_ = room == 0 ? 0 : file_->read(block_.get(), room);
  position_ = 0;
  map_.map(block_.get(), count_);
  if (count_ == 0) {
    end_ = true;
    return false;
  }
  if (!(sawCr_ && sawLf_)) noteLineEnds();
  return true;
}

void TextReader::noteLineEnds(std::size_t from) {
  // Bytes behind a Ctrl-Z are not data.
  std::size_t n = count_ - from;
  const char* data = block_.get() + from;
  if (const void* ctrlZ = std::memchr(data, kCtrlZ, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - data);
  }
  sawCr_ = sawCr_ || std::memchr(data, kCr, n) != nullptr;
  sawLf_ = sawLf_ || std::memchr(data, kLf, n) != nullptr;
}

int TextReader::stopAtCtrlZ() {
  // The Ctrl-Z and everything after it are no longer data: the block ends here,
  // and the file is not read again.
  count_ = position_;
  end_ = true;
  return kEnd;
}

bool TextReader::atEndOfBlock() {
  if (position_ == count_ && !refill()) return true;
  if (block_[position_] != kCtrlZ) return false;
  stopAtCtrlZ();
  return true;
}

void TextReader::skipLineFeed() {
  if (position_ == count_ && !refill()) return;
  if (block_[position_] == kLf) ++position_;
}

void TextReader::fail(const char* reason) const { throw Failure("read " + name_, reason); }

void TextReader::appendChecked(std::string& text, const char* bytes, std::size_t n) const {
  if (text.size() + n > kMaxText) fail("field longer than 32766 bytes");
  text.append(bytes, n);
}

void TextReader::keep(std::size_t from, std::size_t to, bool& fresh) {
  if (fresh) {
    length_ = 0;
    fresh = false;
  }
  const std::size_t n = to - from;
  if (length_ + n > kMaxText) failLineTooLong();
  // The usual short piece is copied at a fixed length, which takes a few moves
  // instead of a call; the line and the block both have room behind them for it.
  if (n <= kCopySlack) {
    std::memcpy(line_.get() + length_, block_.get() + from, kCopySlack);
  } else {
    std::memcpy(line_.get() + length_, block_.get() + from, n);
  }
  length_ += n;
}

std::string_view TextReader::readLineOn() {
  if (atEnd()) fail("end of data");
  // The line is a view of the block while it lies there whole; from the first
  // dropped byte or the end of the block on, it is built in line_.
  std::size_t start = position_;
  bool fresh = true;
  // A lone LF belongs to the line, and so does a CR that comes directly after
  // one or more such LFs: only a CR after any other byte ends the line.
  bool afterLf = false;
  for (;;) {
    const std::size_t stop = nextLineByte(position_);
    if (stop != position_) afterLf = false;
    if (fresh && stop - start > kMaxText) failLineTooLong();
    if (stop == count_) {
      keep(start, stop, fresh);
      position_ = count_;
      if (!refill()) {
        unended_ = true;
        return line();
      }
      start = 0;
      continue;
    }
    const char byte = block_[stop];
    if (byte == kCtrlZ) {
      position_ = stop;
      stopAtCtrlZ();
      if (fresh) return std::string_view(block_.get() + start, stop - start);
      keep(start, stop, fresh);
      return line();
    }
    position_ = stop + 1;
    if (byte == kLf) {
      afterLf = true;
    } else if (byte == kNul) {
      keep(start, stop, fresh);
      start = position_;
      afterLf = false;
    } else if (afterLf) {  // a CR that belongs to the line
      afterLf = false;
    } else if (fresh && position_ < count_) {
      return viewTo(start, stop);
    } else {
      // The LF that may belong to this line end lies in the next block.
      keep(start, stop, fresh);
      skipLineFeed();
      return line();
    }
  }
}

std::string TextReader::readField() {
  int byte = nextByte();
  while (byte == ' ') byte = nextByte();
  if (byte == kEnd) fail("end of data");

  std::string collected;
  const auto collect = [&](int b) {
    const char c = static_cast<char>(b);
    appendChecked(collected, &c, 1);
  };
  if (byte == '"') {
    for (byte = nextByte(); byte != kEnd && byte != '"'; byte = nextByte()) {
      if (byte != kNul) collect(byte);
    }
    do byte = nextByte();
    while (byte == ' ');
    if (byte == kCr) {
      skipLineFeed();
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
        skipLineFeed();
        break;
      }
      afterLf = false;
      continue;
    }
    afterLf = byte == kLf;
    if (byte != kLf && byte != kNul) collect(byte);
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

}  // namespace quillbay
