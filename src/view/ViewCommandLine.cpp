/*
 * Settles everything in one pass of the constructor; the other methods only read that state. The
 * first error sets the action to Usage, which also ends the loop, so the problem reported is the
 * leftmost one. Callers look at action() before they use the file or the options.
 */
#include "view/ViewCommandLine.h"

#include <utility>

namespace quillbay {

ViewCommandLine::ViewCommandLine(const std::vector<std::string_view>& arguments) {
  bool options = true;
  bool haveFile = false;
  for (std::size_t i = 0; i < arguments.size() && action_ != Action::Usage; ++i) {
    const std::string_view arg = arguments[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      // The first of --help and --version wins, but a wrong option further on still turns the run
      // into Usage.
      if (action_ == Action::Show) action_ = Action::Help;
    } else if (options && (arg == "--version" || arg == "-V")) {
      if (action_ == Action::Show) action_ = Action::Version;
    } else if (options && arg == "--html") {
      html_ = true;
    } else if (options && arg == "--bbs") {
      if (i + 1 == arguments.size()) {
        fail("option --bbs needs a name");
      } else {
        // The next argument is taken whatever it looks like: "--bbs --html" names the board
        // "--html".
        boardName_ = arguments[++i];
        boardNameGiven_ = true;
      }
    } else if (options && arg.starts_with("--bbs=")) {
      boardName_ = arg.substr(6);
      boardNameGiven_ = true;
    } else if (options && (arg == "--color" || arg.starts_with("--color="))) {
      const std::string_view when = arg == "--color" ? "always" : arg.substr(8);
      if (when == "auto") {
        colourMode_ = ColourMode::Auto;
      } else if (when == "always") {
        colourMode_ = ColourMode::Always;
      } else if (when == "never") {
        colourMode_ = ColourMode::Never;
      } else {
        fail("--color takes auto, always or never, not \"" + std::string(when) + "\"");
      }
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      fail("unknown option " + std::string(arg));
    } else if (haveFile) {
      fail("only one FILE can be shown");
    } else {
      // A lone "-" gets here too, and after "--" so does a name such as "-x".
      file_ = arg;
      haveFile = true;
    }
  }
  if (action_ == Action::Show && !haveFile) fail("no FILE given");
}

std::string ViewCommandLine::pageTitle() const {
  // "--bbs=" gives an empty name, which makes no title, so the file's name is used instead.
  if (boardNameGiven_ && !boardName_.empty()) return boardName_;
  if (readsStandardInput()) return "standard input";
  const std::size_t slash = file_.find_last_of('/');
  return slash == std::string::npos ? file_ : file_.substr(slash + 1);
}

bool ViewCommandLine::coloured(const TerminalCapability& output) const {
  switch (colourMode_) {
    case ColourMode::Always:
      return true;
    case ColourMode::Never:
      return false;
    case ColourMode::Auto:
      break;
  }
  return output.coloured();
}

void ViewCommandLine::fail(std::string problem) {
  action_ = Action::Usage;
  problem_ = std::move(problem);
}

}  // namespace quillbay
