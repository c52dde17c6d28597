#include "textio/TextWriter.h"

#include <algorithm>
#include <cstring>

#include "host/Failure.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

constexpr std::uint64_t kTailSearched = 128;
constexpr std::uint64_t kPlainLimit = 10'000'000;
constexpr unsigned kZone = 14;
constexpr std::string_view kZoneOfBlanks = "              ";
static_assert(kZoneOfBlanks.size() == kZone);
constexpr std::size_t kSignificant = 7;

}  // namespace

TextWriter::TextWriter(FileSystem& files)
    : files_(files), buffer_(std::make_unique<char[]>(kBuffer)) {}

void TextWriter::attach(std::unique_ptr<File> file, std::string_view path) {
  file_ = std::move(file);
  replacement_ = nullptr;
  name_.assign(path);
  used_ = 0;
  column_ = 0;
  handedOver_ = 0;
  handedOverPrint_ = Fingerprint();
}

namespace {

// Where a counting writer's bytes go: nowhere.
class DiscardedFile final : public File {
 public:
  std::size_t read(char*, std::size_t) override { return 0; }
  std::size_t readAt(std::uint64_t, char*, std::size_t) override { return 0; }
  void write(const char*, std::size_t) override {}
  void seek(std::uint64_t) override {}
  std::uint64_t size() override { return 0; }
  FileIdentity identity() override { return {}; }
  void close() override {}
};

}  // namespace

void TextWriter::openCounting() {
  close();
  attach(std::make_unique<DiscardedFile>(), "");
}

void TextWriter::openOutput(std::string_view path) {
  close();
  std::unique_ptr<ReplacementFile> file =
      files_.createReplacement(NameRules::canonical(path, files_, "create"));
  ReplacementFile* replacement = file.get();
  attach(std::move(file), path);
  replacement_ = replacement;
}

void TextWriter::openAppend(std::string_view path) {
  close();
  std::unique_ptr<File> file = files_.openReadWrite(NameRules::canonical(path, files_));
  // New text starts at the first Ctrl-Z of the file's last 128 bytes, or at its
  // end; whatever lies beyond the new text stays, so the file never shrinks.
  // Two bytes before the searched tail are read as well, to tell whether the
  // append point follows a line end.
  std::uint64_t size = file->size();
  std::uint64_t start = size > kTailSearched ? size - kTailSearched : 0;
  std::uint64_t from = start > 2 ? start - 2 : 0;
  file->seek(from);
  std::size_t wanted = static_cast<std::size_t>(size - from);
  std::size_t got = 0;
  while (got < wanted) {
    std::size_t n = file->read(buffer_.get() + got, wanted - got);
    if (n == 0) break;
    got += n;
  }
  std::size_t searched = static_cast<std::size_t>(start - from);
  std::size_t point = got;
  if (searched < got) {
    if (const void* ctrlZ = std::memchr(buffer_.get() + searched, 26, got - searched))
      point = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - buffer_.get());
  }
  std::uint64_t position = from + point;
  afterLineEnd_ =
      position == 0 || (point >= 2 && buffer_[point - 2] == '\r' && buffer_[point - 1] == '\n');
  file->seek(position);
  attach(std::move(file), path);
}

void TextWriter::requireOpen() const {
  if (!file_) throw Failure("write " + name_, "no file open");
}

void TextWriter::flushBuffer() {
  // The buffer counts as handed over even when the host refuses it, so that a
  // later close does not write its bytes a second time.
  std::size_t n = used_;
  used_ = 0;
  handOver(n);
  if (n != 0) file_->write(buffer_.get(), n);
}

void TextWriter::writeDueBlocks() {
  requireOpen();
  // A block-at-a-time writer writes a full block only when the next byte
  // comes, so it holds 1 to 512 bytes whenever it holds any.
  if (used_ <= kBlock) return;
  const std::size_t due = (used_ - 1) / kBlock * kBlock;
  const std::size_t kept = used_ - due;
  used_ = kept;
  handOver(due);
  // The due blocks count as handed over even when the host refuses them.
  const auto keepRest = [&] { std::memmove(buffer_.get(), buffer_.get() + due, kept); };
  try {
    file_->write(buffer_.get(), due);
  } catch (...) {
    keepRest();
    throw;
  }
  keepRest();
}

void TextWriter::put(std::string_view text) {
  // The buffer is written out when it is full and another byte comes, as a
  // byte at a time would have it.
  while (!text.empty()) {
    if (used_ == kBuffer) flushBuffer();
    const std::size_t n = std::min(text.size(), kBuffer - used_);
    std::memcpy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    // The column counts bytes of 32 and above since the last CR, modulo 256.
    for (const char byte : text.substr(0, n)) {
      const unsigned char value = static_cast<unsigned char>(byte);
      if (value == '\r') {
        column_ = 0;
      } else if (value >= 32) {
        ++column_;
      }
    }
    text.remove_prefix(n);
  }
}

void TextWriter::write(std::string_view text) {
  requireOpen();
  put(text);
}

void TextWriter::writeZoned(std::string_view text) {
  write(text);
  put(kZoneOfBlanks.substr(0, kZone - column_ % kZone));
}

void TextWriter::writeLine(std::string_view text) {
  write(text);
  put("\r\n");
}

void TextWriter::writeNumber(std::uint64_t count) { write(numberText(count)); }

void TextWriter::commit() {
  if (replacement_ == nullptr) throw Failure("write " + name_, "no output file open");
  std::unique_ptr<File> file = std::move(file_);
  ReplacementFile* replacement = replacement_;
  replacement_ = nullptr;
  writeLast(*replacement);
  replacement->commit();
}

void TextWriter::close() {
  if (!file_) return;
  std::unique_ptr<File> file = std::move(file_);
  if (replacement_ != nullptr) {
    // An output file that was not committed is thrown away with its buffer.
    replacement_ = nullptr;
    used_ = 0;
    column_ = 0;
    file->close();
    return;
  }
  writeLast(*file);
  file->close();
}

void TextWriter::writeLast(File& file) {
  std::size_t n = used_;
  used_ = 0;
  column_ = 0;
  handOver(n);
  try {
    if (n != 0) file.write(buffer_.get(), n);
  } catch (...) {
    try {
      file.close();
    } catch (...) {
      // The write's failure is the one to report.
    }
    throw;
  }
}

std::string TextWriter::numberText(std::uint64_t count) {
  std::string digits = std::to_string(count);
  if (count < kPlainLimit) return " " + digits + " ";

  // Seven significant digits, the seventh rounded half up with carries.
  int exponent = static_cast<int>(digits.size()) - 1;
  bool roundUp = digits[kSignificant] >= '5';
  digits.resize(kSignificant);
  for (std::size_t i = kSignificant; roundUp && i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      roundUp = false;
    }
  }
  if (roundUp) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = " ";
  text += digits[0];
  if (digits.size() > 1) {
    text += '.';
    text.append(digits, 1);
  }
  text += "E+";
  text += static_cast<char>('0' + exponent / 10);
  text += static_cast<char>('0' + exponent % 10);
  text += ' ';
  return text;
}

}  // namespace quillbay
