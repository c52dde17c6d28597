// TextReader reads a DOS text file sequentially: lines and comma- or
// line-separated fields, with a one-byte put-back and an end test that consumes
// nothing. The data of a file ends at its last byte or just before its first
// Ctrl-Z. Every failure (no such file, end of data before a line or field, a text
// over 32,766 bytes, a read error) raises a Failure.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/File.h"
#include "platform/FileSystem.h"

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
  // The next field.
  std::string readField();
  // True when no further byte can be read; consumes nothing.
  bool atEnd();
  // Closes the file; does nothing when none is open.
  void close();
  bool isOpen() const { return file_ != nullptr; }

 private:
  FileSystem& files_;
  std::unique_ptr<File> file_;
  // Further state belongs to the implementation.
};

}  // namespace quillbay
