// CommandLine reads the arguments of quillbay: the directories to change to
// before the run (-C), whether to check the board instead of running (--check),
// whether to list only what the logs gained (--incremental), the summary after
// the run (--stats), or help, version and usage.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Version.h"

namespace quillbay {

class CommandLine {
 public:
  enum class Action { Run, Check, Rank, Help, Version, Usage };
  enum class Stats { None, Text, Json };
  enum class Format { Text, Json, Csv };

  static constexpr std::string_view kVersion = "quillbay " QUILLBAY_VERSION "\n";
  static constexpr std::string_view kUsage =
      "usage: quillbay [-C DIR] [--check] [--incremental] [--stats[=json]]\n"
      "                [--no-history] [--bulletin BASE] [--exclude PATTERN]...\n"
      "                [--exclude-from FILE] [--top N] [--days LIST]\n"
      "       quillbay [-C DIR] --rank[=text|json|csv] [--bulletin BASE]\n"
      "                [--exclude PATTERN]... [--exclude-from FILE] [--top N] [--days LIST]\n";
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
      "  --no-history             with --incremental, leave QUILLBAY.HIS alone\n"
      "  --rank[=text|json|csv]   print the rankings of QUILLBAY.HIS and exit\n"
      "  --bulletin BASE          with --incremental or --rank, also write the\n"
      "                           display file BASE.BBS of the rankings\n"
      "  --exclude PATTERN        leave names matching PATTERN (* and ?) out of the\n"
      "                           report, the bulletin and the rankings\n"
      "  --exclude-from FILE      the same for each pattern line of FILE\n"
      "  --top N                  names per ranking (10)\n"
      "  --days LIST              windows of the rankings, in days or all (7,30,all)\n"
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
  // Whether an incremental run keeps QUILLBAY.HIS (not with --no-history).
  bool history() const { return history_; }
  Format rankFormat() const { return rankFormat_; }
  // The base of the bulletin's display file as given; empty for none.
  const std::string& bulletin() const { return bulletin_; }
  // The patterns of --exclude and the files of --exclude-from, in order.
  const std::vector<std::string>& excluded() const { return excluded_; }
  const std::vector<std::string>& exclusionFiles() const { return exclusionFiles_; }
  std::size_t top() const { return top_; }
  // The windows of the rankings: days, or nothing for all time.
  const std::vector<std::optional<int>>& windows() const { return windows_; }

 private:
  // After the last argument: the action that the options given make, or the
  // failure of a combination they cannot make. shown is Help or Version,
  // whichever came first, else Run; ranked tells that --top or --days came.
  void choose(bool check, bool rank, bool ranked, Action shown);
  void fail(std::string problem);
  // Reads the value of an option that takes one ("--top 5", "--top=5"); false,
  // having failed, when there is none.
  bool value(const std::vector<std::string_view>& arguments, std::size_t& i,
             std::string_view option, std::string& into);
  // A directory given to -C or --directory (option); failing when it is empty.
  void addDirectory(std::string_view option, std::string_view directory);
  void readTop(const std::string& text);
  void readDays(const std::string& text);

  Action action_ = Action::Run;
  std::string problem_;
  std::vector<std::string> directories_;
  bool incremental_ = false;
  Stats stats_ = Stats::None;
  bool history_ = true;
  Format rankFormat_ = Format::Text;
  std::string bulletin_;
  std::vector<std::string> excluded_;
  std::vector<std::string> exclusionFiles_;
  std::size_t top_ = 10;
  std::vector<std::optional<int>> windows_{7, 30, std::nullopt};
};

}  // namespace quillbay
