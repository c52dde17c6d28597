// Program is what the quillbay command does once main() has read its
// arguments and wired the host's adapters (ProgramHost): the ranking, the
// check or the run that the command line asks for, the summary of --stats
// after it, and the one line of a run that a stop signal ended. main() makes
// this one call.
#pragma once

#include <string>

#include "run/BoardHistory.h"
#include "run/CommandLine.h"
#include "run/ProgramHost.h"

namespace quillbay {

class Program {
 public:
  Program() = delete;

  // Returns the exit status; a stop signal that ended the work is raised
  // again through host first. account says as whom the work is done ("user
  // bbs (uid 1001, gid 1001)"), for the check.
  static int run(const CommandLine& line, const RankRequest& request, const std::string& account,
                 ProgramHost& host);
};

}  // namespace quillbay
