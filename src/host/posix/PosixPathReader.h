// PosixPathReader reads a whole file named by a host path, as a program takes
// it from its command line, or the whole of standard input. A path that does not
// exist as spelled is looked up part by part without regard to the case of ASCII
// letters, the way the board's own names are found, so "nightdl.bbs" reads
// NIGHTDL.BBS.
#pragma once

#include <cstddef>
#include <string>

namespace quillbay {

class PosixPathReader {
 public:
  // limit: the most bytes a file may hold.
  explicit PosixPathReader(std::size_t limit) : limit_(limit) {}
  PosixPathReader(const PosixPathReader&) = delete;
  PosixPathReader& operator=(const PosixPathReader&) = delete;

  // The file's bytes. The exact path is tried first; when it does not exist,
  // each part that does not exist as spelled is replaced by the entry of its
  // directory that it names without regard to case (the first in byte order
  // when several do). Raises a Failure naming path as given, with the host's
  // reason: missing in every spelling, unreadable, a directory, a read error, or
  // more than the limit. A FIFO is read to its end.
  std::string readFile(const std::string& path) const;

  // What standard input holds up to its end; raises as readFile does, naming
  // "standard input".
  std::string readStandardInput() const;

  // The path that path means when case does not count, as readFile finds it;
  // empty when some part has no entry in any spelling or a directory on the
  // way cannot be read.
  static std::string foldedPath(const std::string& path);

 private:
  std::string readAll(int fd, const std::string& name) const;

  std::size_t limit_;
};

}  // namespace quillbay
