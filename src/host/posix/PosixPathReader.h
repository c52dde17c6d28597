// PosixPathReader reads a file named by a host path, as a program takes it from
// its command line, or standard input, a block at a time, so that a file of any
// size is read in the same little memory. A path that does not exist as spelled
// is looked up part by part without regard to the case of ASCII letters, the
// way the board's own names are found, so "nightdl.bbs" reads NIGHTDL.BBS.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

class PosixPathReader {
 public:
  // Takes the next block of the file; returns false when it wants no more.
  using Take = std::function<bool(std::string_view block)>;

  // Opens the file. The exact path is tried first; when it does not exist,
  // each part that does not exist as spelled is replaced by the entry of its
  // directory that it names without regard to case (the first in byte order
  // when several do). Raises a Failure naming path as given, with the host's
  // reason: missing in every spelling, unreadable, or a directory.
  explicit PosixPathReader(const std::string& path);
  // Standard input, named "standard input" in failures; it is not closed.
  static PosixPathReader standardInput();
  PosixPathReader(PosixPathReader&& other) noexcept;
  PosixPathReader(const PosixPathReader&) = delete;
  PosixPathReader& operator=(const PosixPathReader&) = delete;
  PosixPathReader& operator=(PosixPathReader&&) = delete;
  ~PosixPathReader();

  // Hands the bytes to take in order, one block at a time, up to the end (a
  // FIFO is read to its end) or until take returns false. Raises a Failure
  // naming the file as the constructor does when a read fails.
  void read(const Take& take);

  // The path that path means when case does not count, as the constructor
  // finds it; empty when some part has no entry in any spelling or a directory
  // on the way cannot be read.
  static std::string foldedPath(const std::string& path);

 private:
  PosixPathReader(int fd, std::string name, bool owned);

  int fd_;
  std::string name_;
  bool owned_;
  std::vector<char> block_;
};

}  // namespace quillbay
