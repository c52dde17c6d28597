// CommandLine reads the arguments of quillbay: the directories to change to
// before the run (-C), whether to check the board instead of running (--check),
// whether to list only what the logs gained (--incremental), the summary after
// the run (--stats), or help, version and usage.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/Version.h"

namespace quillbay {

class CommandLine {
 public:
  enum class Action { Run, Check, Help, Version, Usage };
  enum class Stats { None, Text, Json };

  static constexpr std::string_view kVersion = "quillbay " QUILLBAY_VERSION "\n";
  static constexpr std::string_view kUsage =
      "usage: quillbay [-C DIR] [--check] [--incremental] [--stats[=json]]\n";
  static constexpr std::string_view kHelp =
      "Writes the board's daily download report from QUILLBAY.DAT and the\n"
      "activity logs of the current directory. A failed run records its message\n"
      "in QUILLBAY.ERR and its cause on standard error.\n"
      "\n"
      "  -C DIR, --directory=DIR  run as if started in DIR\n"
      "  --check                  read QUILLBAY.DAT and the logs as a run would and\n"
      "                           tell what it would do and every problem found;\n"
      "                           writes nothing but trial files, each removed\n"
      "  --incremental            list only the downloads that the logs gained since\n"
      "                           the last incremental run, kept in QUILLBAY.POS\n"
      "  --stats[=text|json]      after the run, a summary of what it read on\n"
      "                           standard output: a table, or one JSON object\n"
      "  -h, --help               show this help and exit\n"
      "  -V, --version            show the version and exit\n"
      "\n"
      "Exit status: 0 the report was written (or --check: a run would finish and\n"
      "nothing is amiss), 1 a failure recorded in QUILLBAY.ERR (or --check: any\n"
      "problem), 2 a failure that could not be recorded, a damaged QUILLBAY.POS\n"
      "(with --incremental), or a wrong argument.\n";

  // arguments: everything after the program's name. "-C DIR", "-CDIR",
  // "--directory DIR" and "--directory=DIR" are one option; several apply in
  // turn, each from where the one before left.
  explicit CommandLine(const std::vector<std::string_view>& arguments);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  Action action() const { return action_; }
  // The one-line reason when action() is Usage; the argument as given.
  const std::string& problem() const { return problem_; }
  // The directories of -C, in order.
  const std::vector<std::string>& directories() const { return directories_; }
  bool incremental() const { return incremental_; }
  Stats stats() const { return stats_; }

 private:
  void fail(std::string problem);

  Action action_ = Action::Run;
  std::string problem_;
  std::vector<std::string> directories_;
  bool incremental_ = false;
  Stats stats_ = Stats::None;
};

}  // namespace quillbay
