/*
 * Turns the argument list into one action plus its settings in a single pass from left to right.
 * The first problem ends the pass and overrules everything else, so a wrong argument after --help
 * still gives Usage. Otherwise help or version outranks --check, which outranks a plain run.
 */
#include "run/CommandLine.h"

#include <utility>

namespace quillbay {

CommandLine::CommandLine(const std::vector<std::string_view>& arguments) {
  bool check = false;
  Action shown = Action::Run;  // Help or Version, whichever came first
  for (std::size_t i = 0; i < arguments.size() && action_ != Action::Usage; ++i) {
    const std::string_view arg = arguments[i];
    std::string_view directory;
    bool hasDirectory = false;
    if (arg == "--help" || arg == "-h") {
      // The first of the two wins: "-V -h" shows the version.
      if (shown == Action::Run) shown = Action::Help;
    } else if (arg == "--version" || arg == "-V") {
      if (shown == Action::Run) shown = Action::Version;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--incremental") {
      incremental_ = true;
    } else if (arg == "--stats" || arg == "--stats=text") {
      stats_ = Stats::Text;
    } else if (arg == "--stats=json") {
      stats_ = Stats::Json;
    } else if (arg.starts_with("--stats=")) {
      fail("option --stats takes text or json, not " + std::string(arg.substr(8)));
    } else if (arg == "-C" || arg == "--directory") {
      if (i + 1 == arguments.size()) {
        fail("option " + std::string(arg) + " needs a directory");
      } else {
        // The next argument is taken whatever it looks like, so "-C --check" names a directory
        // "--check" and asks for no check.
        directory = arguments[++i];
        hasDirectory = true;
      }
    } else if (arg.starts_with("--directory=")) {
      directory = arg.substr(12);
      hasDirectory = true;
    } else if (arg.starts_with("-C")) {
      directory = arg.substr(2);
      hasDirectory = true;
    } else if (arg.starts_with("-")) {
      fail("unknown option " + std::string(arg));
    } else {
      fail("unexpected argument " + std::string(arg));
    }
    if (hasDirectory) {
      if (directory.empty()) {
        // Cutting at '=' leaves "--directory" of "--directory="; an argument without '=' is named
        // whole.
        fail("option " + std::string(arg.substr(0, arg.find('='))) + " needs a directory");
      } else {
        directories_.emplace_back(directory);
      }
    }
  }
  if (action_ == Action::Usage) return;
  if (shown != Action::Run) {
    action_ = shown;
  } else if (check) {
    action_ = Action::Check;
  }
}

void CommandLine::fail(std::string problem) {
  action_ = Action::Usage;
  problem_ = std::move(problem);
}

}  // namespace quillbay
