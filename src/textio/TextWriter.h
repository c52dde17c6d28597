// TextWriter writes a DOS text file item by item: zone items padded to the next
// 14-column zone, joined items, line-ending items (CR LF) and numbers, through a
// 64 KiB buffer that reaches the file when it is full, when the caller asks for
// the blocks that are due, and at the close. An output file replaces the earlier
// one only when committed whole; an appended file keeps what was handed over
// before a refusal. Every refusal of the host raises a Failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/File.h"
#include "host/FileSystem.h"
#include "textio/Fingerprint.h"

namespace quillbay {

class TextWriter {
 public:
  // The file is handed whole blocks of this size; the buffer holds many of them.
  static constexpr std::size_t kBlock = 512;
  static constexpr std::size_t kBuffer = 128 * kBlock;

  // files must outlive the writer.
  explicit TextWriter(FileSystem& files);
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Starts a new file that replaces the file of that name at commit(); until
  // then the earlier file stays as it was, or stays absent.
  void openOutput(std::string_view path);
  // Starts writing into nothing, only to learn the size and fingerprint of
  // what would be written; opens no file.
  void openCounting();
  // Opens for appending at the first Ctrl-Z of the last 128 bytes, or at the end;
  // creates the file when missing. The file is never shortened.
  void openAppend(std::string_view path);
  // After openAppend: whether the bytes before the append point are none or end
  // in CR LF, so that new text starts on a line of its own.
  bool appendsAfterLineEnd() const { return afterLineEnd_; }
  void write(std::string_view text);
  void writeZoned(std::string_view text);
  void writeLine(std::string_view text);
  void writeNumber(std::uint64_t count);
  // Writes out what a writer that handed the file one 512-byte block at a time
  // would have written by now: every block but the last 1 to 512 bytes
  // buffered, which wait for more text or the close. A caller that calls this
  // before the run moves on meets a refusal (a full disk) where such a writer
  // would have met it.
  void writeDueBlocks();
  // Writes out the buffer of an output file and puts the file in place of the
  // earlier one, whole. Raises when the host refuses; the new file is then gone
  // and the earlier one stays.
  void commit();
  // Closes the file: an appended file gets its buffer written out first (the
  // file is released even when that raises); an output file that was not
  // committed is thrown away. Does nothing when no file is open.
  void close();
  bool isOpen() const { return file_ != nullptr; }

  // The number of bytes written to the file opened last, and their fingerprint
  // (see Fingerprint), the bytes still in the buffer included.
  std::uint64_t bytesWritten() const { return handedOver_ + used_; }
  std::uint64_t fingerprint() const {
    Fingerprint print = handedOverPrint_;
    print.add(buffer_.get(), used_);
    return print.value();
  }

  // The number text: " 75 ", " 1E+07 ", " 1.234568E+07 ".
  static std::string numberText(std::uint64_t count);

 private:
  // Appends text to the buffer, keeping the column.
  void put(std::string_view text);
  void flushBuffer();
  // Writes what the buffer holds and empties it; when the write fails, closes
  // file before the failure goes on.
  void writeLast(File& file);
  void requireOpen() const;
  // Counts the n bytes of the buffer that are handed to the file.
  void handOver(std::size_t n) {
    handedOver_ += n;
    handedOverPrint_.add(buffer_.get(), n);
  }
  void attach(std::unique_ptr<File> file, std::string_view path);

  FileSystem& files_;
  std::unique_ptr<File> file_;
  ReplacementFile* replacement_ = nullptr;  // file_ when it is an output file
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::uint64_t handedOver_ = 0;  // bytes handed to the file
  Fingerprint handedOverPrint_;
  std::uint8_t column_ = 0;  // printable bytes since the last CR, modulo 256
  bool afterLineEnd_ = true;
};

}  // namespace quillbay
