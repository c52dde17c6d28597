// RankRun is quillbay --rank: it prints the rankings of the board's history on
// standard output, as a table, JSON or CSV, opening QUILLBAY.HIS for reading
// alone and creating no file; on a board without a history it prints empty
// rankings. With a bulletin it writes the bulletin from the history instead,
// under the board lock, without scanning any log.
#pragma once

#include <ostream>

#include "host/BoardDirectory.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "run/BoardHistory.h"
#include "run/CommandLine.h"

namespace quillbay {

class RankRun {
 public:
  // files, board, stop, out and errors must outlive the run.
  RankRun(FileSystem& files, BoardDirectory& board, StopFlag& stop, std::ostream& out,
          std::ostream& errors)
      : files_(files), board_(board), stop_(stop), out_(out), errors_(errors) {}
  RankRun(const RankRun&) = delete;
  RankRun& operator=(const RankRun&) = delete;

  // 0 when the rankings were printed (or the bulletin put in place), 2 with a
  // cause line on errors when the history cannot be read or the bulletin not
  // written, 128 + the signal when a stop signal ended a wait.
  int run(const RankRequest& request, CommandLine::Format format);

 private:
  void writeBulletin(const RankRequest& request);

  FileSystem& files_;
  BoardDirectory& board_;
  StopFlag& stop_;
  std::ostream& out_;
  std::ostream& errors_;
};

}  // namespace quillbay
