// TextReader reads a DOS text file sequentially: lines and comma- or
// line-separated fields, with a one-byte put-back and an end test that consumes
// nothing. The data of a file ends at its last byte or just before its first
// Ctrl-Z. Every failure (no such file, end of data before a line or field, a text
// over 32,766 bytes, a read error) raises a Failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/File.h"
#include "host/FileSystem.h"

namespace quillbay {

class TextReader {
 public:
  static constexpr std::size_t kMaxText = 32766;

  // files must outlive the reader.
  explicit TextReader(FileSystem& files);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens an existing file for reading; the name goes through NameRules.
  void open(std::string_view name);
  // The next line, without its line end. The text stays valid until the next
  // read or close; reading a line allocates nothing once the reader is warm.
  const std::string& readLine();
  // The next line as readLine() gives it, as a view that stays valid until the
  // next read, end test or close. A line that lies wholly inside the block and
  // ends in CR LF is viewed where it stands, without a copy.
  std::string_view readLineView() {
    const std::string_view plain = takePlainLine();
    return plain.data() != nullptr ? plain : readLineAcross();
  }
  // The next field.
  std::string readField();
  // True when no further byte can be read; consumes nothing.
  bool atEnd() {
    // The usual case, a byte of data waiting in the block, needs no call.
    if (position_ < count_ && block()[position_] != '\x1a') return false;
    return atEndOfBlock();
  }
  // Closes the file; does nothing when none is open.
  void close();
  bool isOpen() const { return file_ != nullptr; }
  // True when the data read so far from the file opened last holds LF bytes and
  // no CR, as a Unix text file does; such a file's lines do not end at its LFs.
  // Cleared by open, kept by close.
  bool lfWithoutCr() const { return sawLf_ && !sawCr_; }

 private:
  static constexpr std::size_t kBlock = 512;
  static constexpr int kEnd = -1;
  // A plain tail up to this long is carried with one fixed-length copy.
  static constexpr std::size_t kShortTail = 64;

  // The next byte of data, or kEnd at the end of data. A Ctrl-Z is left where it
  // stands and sets the end flag, so it is never delivered.
  int nextByte() {
    if (position_ == count_ && !refill()) return kEnd;
    unsigned char byte = static_cast<unsigned char>(block()[position_++]);
    if (byte == 26) return stopAtCtrlZ();
    return byte;
  }
  // Steps back over the byte nextByte just delivered.
  void putBack() { --position_; }
  char* block() { return storage_ + kBlock; }
  const char* block() const { return storage_ + kBlock; }
  bool refill();
  // readLineView's way for a line that is not plain inside the block.
  std::string_view readLineAcross();
  // Goes on with a line read whose text so far is in line_, at byte.
  const std::string& continueLine(int byte);
  // Marks the bytes of a freshly read block that a line read may have to look
  // at (NUL, LF, CR and Ctrl-Z among them) in specials_.
  void mapSpecials();
  // The position of the first marked byte at or after from, or count_.
  std::size_t nextSpecial(std::size_t from) const {
    // The 64 bits from from on, taken across two words of the map.
    const std::size_t word = from / 64;
    const unsigned shift = static_cast<unsigned>(from % 64);
    const std::uint64_t bits =
        (specials_[word] >> shift) | ((specials_[word + 1] << 1) << (63 - shift));
    if (bits != 0) return from + static_cast<std::size_t>(__builtin_ctzll(bits));
    return nextSpecialAfter(word);
  }
  // The first marked byte in a word after word; the stop bit ends the search.
  std::size_t nextSpecialAfter(std::size_t word) const;
  int stopAtCtrlZ();
  bool atEndOfBlock();
  // The line at the position when it is a run of ordinary bytes (none up to
  // Ctrl-Z) ended by CR LF inside the block: consumes it with its line end and
  // returns a view of it. Otherwise consumes nothing and returns a null view.
  std::string_view takePlainLine() {
    if (position_ >= count_) return {};
    const std::size_t stop = nextSpecial(position_);
    if (stop + 1 >= count_ || block()[stop] != '\r' || block()[stop + 1] != '\n') return {};
    const std::string_view line(block() + position_, stop - position_);
    position_ = stop + 2;
    return line;
  }
  [[noreturn]] void fail(const char* reason) const;
  void appendChecked(std::string& text, const char* bytes, std::size_t n) const {
    if (text.size() + n > kMaxText) failTooLong(text);
    text.append(bytes, n);
  }
  void appendChecked(std::string& text, char byte) const;
  [[noreturn]] void failTooLong(const std::string& text) const;
  void consumeLineEnd();

  // Notes whether the fresh block's data holds a CR and an LF; refill calls it
  // only until both have been seen, so a DOS file pays for it once.
  void noteLineEnds();

  FileSystem& files_;
  std::unique_ptr<File> file_;
  std::string name_;
  // Bit i of the map is set when block()[i] is a byte a line read may have to
  // look at, and bit count_ stands for the end of the block. One word more than the block
  // needs, so that a search may always read two neighbouring words.
  static constexpr std::size_t kSpecialWords = kBlock / 64 + 2;
  // The block sits behind room for the plain tail of the block before it, so
  // that a line running from one block into the next can still be viewed whole.
  char storage_[2 * kBlock] = {};
  std::uint64_t specials_[kSpecialWords] = {};
  std::size_t count_ = 0;
  std::size_t position_ = 0;
  bool end_ = false;
  bool sawCr_ = false;
  bool sawLf_ = false;
  // The processor can map a block 32 bytes at a time.
  bool wideMap_ = false;
  std::string line_;
};

}  // namespace quillbay
