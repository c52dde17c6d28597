// TextReader reads a DOS text file sequentially: lines and comma- or
// line-separated fields, with a one-byte put-back and an end test that consumes
// nothing. The data of a file ends at its last byte or just before its first
// Ctrl-Z. Every failure (no such file, end of data before a line or field, a text
// over 32,766 bytes, a read error) raises a Failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/File.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "textio/ControlMap.h"

namespace quillbay {

class TextReader {
 public:
  static constexpr std::size_t kMaxText = 32766;
  // The file is read straight into the reader's block, this much at a time.
  static constexpr std::size_t kBlock = 64 * 1024;
  // A line read can be read this many bytes from its start, past its end when it
  // is shorter (bytes of no meaning there): the block and the reader's own text
  // have that much room behind them.
  static constexpr std::size_t kLookAhead = 64;

  // files and stop must outlive the reader, which checks stop at every block it
  // reads: a run of dropped bytes or a long line cannot keep a stop waiting.
  TextReader(FileSystem& files, StopFlag& stop);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens an existing file for reading; the name goes through NameRules. The
  // data starts at byte from of the file and ends at byte limit at the latest,
  // besides the usual ends. A start just after a CR takes that CR for the end of
  // the line before it: an LF at the start belongs to that line end, as it would
  // in one read from the start of the file.
  void open(std::string_view name, std::uint64_t from = 0,
            std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());
  // The same for a name already in canonical form; name is how the reader's
  // failures name the file.
  void open(const DosName& file, std::string_view name, std::uint64_t from, std::uint64_t limit);
  // Starts the open file's data again at from, ending at limit at the latest,
  // as open does.
  void startAt(std::uint64_t from, std::uint64_t limit);
  // The next line, without its line end. The view stays valid until the next
  // read, end test or close. A line that lies whole in the reader's block is
  // viewed where it stands; one that runs into the next block or has bytes
  // dropped is built in the reader's own text, which never grows once the
  // reader is made: a line read allocates nothing.
  std::string_view readLine() {
    if (const std::optional<std::string_view> line = readLineInBlock()) return *line;
    return readLineOn();
  }
  // The next line when it can be had without reading the file: it lies whole in
  // the block, ended by a CR with the byte after that in the block too, and no
  // byte of it is dropped. Nothing, and nothing consumed, otherwise: readLine()
  // then reads it. Most lines of a log are read this way.
  std::optional<std::string_view> readLineInBlock() {
    const std::size_t start = position_;
    const std::size_t stop = nextLineByte(start);
    if (stop + 1 >= count_ || block_[stop] != kCr || stop - start > kMaxText) return std::nullopt;
    return viewTo(start, stop);
  }
  // The next field.
  std::string readField();
  // True when no further byte can be read; consumes nothing.
  bool atEnd() {
    // The usual case, a byte of data waiting in the block, needs no call.
    if (position_ < count_ && block_[position_] != kCtrlZ) return false;
    return atEndOfBlock();
  }
  // Closes the file; does nothing when none is open.
  void close();
  bool isOpen() const { return file_ != nullptr; }
  // The open file's size in bytes.
  std::uint64_t size();
  // The byte offset in the file of the next byte to be read: after a line read,
  // where the next line starts; at the end of data, where the data ended.
  std::uint64_t offset() const { return base_ + position_; }
  // True when the line read last was ended by the end of the file, with no CR
  // and no Ctrl-Z after it: a line that may still be being written.
  bool lastLineUnended() const { return unended_; }
  // A fingerprint of bytes [from, to) of the open file, read through the
  // reader's own handle; what the next read delivers stays as it was.
  std::uint64_t fingerprint(std::uint64_t from, std::uint64_t to);
  // A fingerprint of bytes [from, to) of file, read from from on; file's
  // position is left after what was read.
  static std::uint64_t fingerprint(File& file, std::uint64_t from, std::uint64_t to);
  // Which host file is open.
  FileIdentity identity();
  // True when the data read so far from the file opened last holds LF bytes and
  // no CR, as a Unix text file does; such a file's lines do not end at its LFs.
  // Cleared by open, kept by close.
  bool lfWithoutCr() const { return sawLf_ && !sawCr_; }

  // The data not read yet, for a reader of its own that reads it in blocks
  // (several at once, at their offsets): it begins at from, a fresh line, and
  // ends at limit at the latest; this reader's blocks lie at multiples of
  // kBlock from grid, so a read error is met in the same block whoever reads.
  struct Rest {
    File* file;
    std::uint64_t from;
    std::uint64_t grid;
    std::uint64_t limit;
  };
  // Raises when no file is open.
  Rest rest();
  // Tells the reader that the data of its file was read elsewhere and ended at
  // end (a Ctrl-Z there, or the file's end), and whether it held a CR and an LF.
  void endAt(std::uint64_t end, bool sawCr, bool sawLf);
  // Raises the failure of a line longer than kMaxText, as a line read does.
  [[noreturn]] void failLineTooLong() const;

 private:
  // Room behind the block and behind the line, for the look-ahead and for a
  // fixed-length copy of a short piece that ends near their ends.
  static constexpr std::size_t kCopySlack = kLookAhead;
  static constexpr int kEnd = -1;
  static constexpr char kNul = 0;
  static constexpr char kLf = '\n';
  static constexpr char kCr = '\r';
  static constexpr char kCtrlZ = 26;

  // The one place the file is read: takes the next block into the buffer and
  // maps it. False, with the end flag set, when the file gives no byte.
  bool refill();
  // The next byte of data, or kEnd at the end of data. A Ctrl-Z is left where it
  // stands and ends the data.
  int nextByte() {
    if (position_ == count_ && !refill()) return kEnd;
    if (block_[position_] == kCtrlZ) return stopAtCtrlZ();
    return static_cast<unsigned char>(block_[position_++]);
  }
  // Ends the data at the position, where a Ctrl-Z stands; returns kEnd.
  int stopAtCtrlZ();
  bool atEndOfBlock();
  // Steps back over the byte nextByte just delivered.
  void putBack() { --position_; }
  // The first NUL, LF, CR or Ctrl-Z at or after from in the block, or count_.
  std::size_t nextLineByte(std::size_t from) const {
    // The map marks the control bytes up to Ctrl-Z but the TAB; the rare others
    // are passed over.
    constexpr std::uint32_t kLineBytes = (1u << kNul) | (1u << kLf) | (1u << kCr) | (1u << kCtrlZ);
    for (;;) {
      const std::size_t at = map_.next(from);
      if (at == count_ || ((kLineBytes >> static_cast<unsigned char>(block_[at])) & 1) != 0) {
        return at;
      }
      from = at + 1;
    }
  }
  // The line [start, stop) viewed in the block, where a CR at stop ends it and
  // the byte after that lies in the block; reads on past the line end.
  std::string_view viewTo(std::size_t start, std::size_t stop) {
    position_ = block_[stop + 1] == kLf ? stop + 2 : stop + 1;
    return std::string_view(block_.get() + start, stop - start);
  }
  // Notes whether the fresh block's data holds a CR and an LF; refill calls it
  // only until both have been seen, so a DOS file pays for it once.
  void noteLineEnds(std::size_t from = 0);
  // A line read that readLineInBlock() could not make.
  std::string_view readLineOn();
  // Consumes an LF that directly follows a CR that ended a line or field.
  void skipLineFeed();
  // Appends block bytes [from, to) to the line, which is empty when fresh;
  // raises when the line would grow past kMaxText.
  void keep(std::size_t from, std::size_t to, bool& fresh);
  std::string_view line() const { return std::string_view(line_.get(), length_); }
  [[noreturn]] void fail(const char* reason) const;
  void appendChecked(std::string& text, const char* bytes, std::size_t n) const;

  FileSystem& files_;
  StopFlag& stop_;
  std::unique_ptr<File> file_;
  std::string name_;
  std::unique_ptr<char[]> block_;
  ControlMap map_{kBlock};
  std::size_t count_ = 0;
  std::size_t position_ = 0;
  // The file offset of block_[0], and where the data ends at the latest.
  std::uint64_t base_ = 0;
  std::uint64_t limit_ = std::numeric_limits<std::uint64_t>::max();
  bool end_ = false;
  bool unended_ = false;
  bool sawCr_ = false;
  bool sawLf_ = false;
  // The line as far as it is built, when it is not viewed in the block.
  std::unique_ptr<char[]> line_;
  std::size_t length_ = 0;
};

}  // namespace quillbay
