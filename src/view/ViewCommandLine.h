// ViewCommandLine reads the arguments of quillbay-view: the display file to
// show, whether to write an HTML page instead of terminal output, when the
// terminal output has colours, and the board's name for "@BBS@".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/Version.h"
#include "terminal/TerminalCapability.h"

namespace quillbay {

class ViewCommandLine {
 public:
  enum class Action { Show, Help, Version, Usage };
  // --color=auto, always or never.
  enum class ColourMode { Auto, Always, Never };

  static constexpr std::string_view kDefaultBoardName = "the board";
  static constexpr std::string_view kVersion = "quillbay-view " QUILLBAY_VERSION "\n";
  static constexpr std::string_view kUsage =
      "usage: quillbay-view [--html] [--color=WHEN] [--bbs NAME] FILE\n";
  static constexpr std::string_view kHelp =
      "Shows a display file the way the board shows it to its callers: code page\n"
      "437 as UTF-8, the display codes @CLS@, @NOSTOP@, @PAUSE@, @BBS@ and the\n"
      "@XY@ colours (background X, foreground Y). FILE - reads standard input.\n"
      "\n"
      "  --html        write a self-contained HTML page to standard output\n"
      "  --color=WHEN  colours: auto (the default: only on a terminal, and not with\n"
      "                NO_COLOR set or TERM=dumb), always, never (plain text)\n"
      "  --bbs NAME    the board's name, shown for @BBS@ (default: the board)\n"
      "  -h, --help    show this help and exit\n"
      "  -V, --version show the version and exit\n";

  // arguments: everything after the program's name. "--bbs=NAME" is accepted
  // too, "--color" alone means "--color=always", and "--" ends the options.
  explicit ViewCommandLine(const std::vector<std::string_view>& arguments);
  ViewCommandLine(const ViewCommandLine&) = delete;
  ViewCommandLine& operator=(const ViewCommandLine&) = delete;

  Action action() const { return action_; }
  // The one-line reason when action() is Usage.
  const std::string& problem() const { return problem_; }
  const std::string& file() const { return file_; }
  // FILE "-" stands for standard input.
  bool readsStandardInput() const { return file_ == "-"; }
  const std::string& boardName() const { return boardName_; }
  // The HTML page's title: the board's name when --bbs gave one, else the
  // file's name without its directory ("standard input" for "-").
  std::string pageTitle() const;
  bool html() const { return html_; }
  ColourMode colourMode() const { return colourMode_; }

  // Whether the terminal output has colours: in auto mode where output can
  // show them, else as --color says.
  bool coloured(const TerminalCapability& output) const;

 private:
  void fail(std::string problem);

  Action action_ = Action::Show;
  std::string problem_;
  std::string file_;
  std::string boardName_{kDefaultBoardName};
  bool boardNameGiven_ = false;
  bool html_ = false;
  ColourMode colourMode_ = ColourMode::Auto;
};

}  // namespace quillbay
