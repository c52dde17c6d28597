// File is one open file of the host, as the text reader and writer see it: a
// position, blocks read and written there, and a close.
// Every refusal raises a Failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/FileIdentity.h"

namespace quillbay {

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Releases the host file if close() was not called; never raises.
  virtual ~File() = default;

  // Reads up to n bytes at the position into buffer and moves the position on;
  // returns the number read, fewer than n only at the end of the file or where
  // the host hands out no more at once, and 0 only at the end of the file.
  virtual std::size_t read(char* buffer, std::size_t n) = 0;
  // Reads up to n bytes at an absolute byte offset into buffer without moving
  // the position; returns the number read, fewer than n only at the end of the
  // file. Several threads may call it at once, though not alongside any other
  // operation on the file. It tells nobody before it waits.
  virtual std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t n) = 0;
  // Writes n bytes at the position. A block the host does not take in full
  // raises; the bytes it did take stay in the file.
  virtual void write(const char* data, std::size_t n) = 0;
  // Moves the position to an absolute byte offset.
  virtual void seek(std::uint64_t position) = 0;
  // The file's size in bytes. A file opened only for reading is read no
  // further than its length when it was opened, and that is its size: what is
  // appended meanwhile is for a later run.
  virtual std::uint64_t size() = 0;
  // Which host file is open, whatever name it has now.
  virtual FileIdentity identity() = 0;
  // Closes the file. The handle is released even when the close raises; a
  // second close does nothing.
  virtual void close() = 0;
};

}  // namespace quillbay
