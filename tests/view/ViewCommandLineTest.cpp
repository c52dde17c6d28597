/*
 * Builds command lines from argument lists and checks what they are read as: the action, the file,
 * the board name, the HTML flag, the page title and the colour mode. Each test is a table of
 * cases, and the arguments are put into the failure message to tell the cases apart. The last test
 * also combines the chosen colour mode with a description of the output to settle whether colours
 * are used.
 */
#include "view/ViewCommandLine.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using Action = ViewCommandLine::Action;

class ViewCommandLineTest : public ::testing::Test {};

// The first of help and version wins, but reading goes on after it: a later file is still
// recorded, and a later unknown option turns the action into Usage. "--bbs" takes the next
// argument as its value even if that looks like an option, and after "--" everything is a file
// name.
TEST_F(ViewCommandLineTest, ArgumentsToAction) {
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    std::string file;
    std::string board;
    bool html;
  } cases[] = {
      {{"R.BBS"}, Action::Show, "R.BBS", "the board", false},
      {{"--html", "R.BBS"}, Action::Show, "R.BBS", "the board", true},
      {{"R.BBS", "--bbs", "Night Owl"}, Action::Show, "R.BBS", "Night Owl", false},
      {{"--bbs=Owl", "--html", "R.BBS"}, Action::Show, "R.BBS", "Owl", true},
      {{"--bbs", "--html", "R.BBS"}, Action::Show, "R.BBS", "--html", false},
      {{"--", "--html"}, Action::Show, "--html", "the board", false},
      {{"-"}, Action::Show, "-", "the board", false},
      {{"--help"}, Action::Help, "", "the board", false},
      {{"-h", "R.BBS"}, Action::Help, "R.BBS", "the board", false},
      {{"R.BBS", "--version"}, Action::Version, "R.BBS", "the board", false},
      {{"-V"}, Action::Version, "", "the board", false},
      {{"-V", "-h"}, Action::Version, "", "the board", false},
      {{"--", "-h"}, Action::Show, "-h", "the board", false},
      {{"-hV"}, Action::Usage, "", "the board", false},
      {{}, Action::Usage, "", "the board", false},
      {{"--html"}, Action::Usage, "", "the board", true},
      {{"-x", "R.BBS"}, Action::Usage, "", "the board", false},
      {{"A.BBS", "B.BBS"}, Action::Usage, "A.BBS", "the board", false},
      {{"R.BBS", "--bbs"}, Action::Usage, "R.BBS", "the board", false},
      {{"--help", "--bogus"}, Action::Usage, "", "the board", false},
  };
  for (const Case& c : cases) {
    const ViewCommandLine line(c.arguments);
    std::string args;
    for (std::string_view a : c.arguments) args += std::string(a) + " ";
    EXPECT_EQ(line.action(), c.action) << args;
    EXPECT_EQ(line.file(), c.file) << args;
    EXPECT_EQ(line.boardName(), c.board) << args;
    EXPECT_EQ(line.html(), c.html) << args;
    // A problem text is present exactly when the action is Usage, so a caller can rely on having
    // something to print.
    EXPECT_EQ(line.problem().empty(), c.action != Action::Usage) << args;
  }
}

// A board name that is given but empty does not count, so "--bbs=" falls back to the file. From a
// path just the last component is used, and "-" is titled "standard input".
TEST_F(ViewCommandLineTest, PageTitleIsTheBoardNameWhenGivenElseTheFileName) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string title;
  } cases[] = {
      {{"--html", "R.BBS"}, "R.BBS"},
      {{"--html", "/bbs/Reports/R.BBS"}, "R.BBS"},
      {{"--html", "-"}, "standard input"},
      {{"--html", "--bbs", "Night Owl", "/bbs/R.BBS"}, "Night Owl"},
      {{"--html", "--bbs=Night Owl", "-"}, "Night Owl"},
      // Given as the default's words, it is still the board's name.
      {{"--html", "--bbs=the board", "R.BBS"}, "the board"},
      {{"--html", "--bbs=", "R.BBS"}, "R.BBS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewCommandLine(c.arguments).pageTitle(), c.title) << c.arguments.back();
  }
}

// The last colour option wins. A bare "--color" means Always and does not take the next argument
// as its value, so "R.BBS" remains the file. A rejected value gives Usage and leaves the mode at
// Auto.
TEST_F(ViewCommandLineTest, ColourOptionForms) {
  using Mode = ViewCommandLine::ColourMode;
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    Mode mode;
  } cases[] = {
      {{"R.BBS"}, Action::Show, Mode::Auto},
      {{"--color=never", "R.BBS"}, Action::Show, Mode::Never},
      {{"R.BBS", "--color=always"}, Action::Show, Mode::Always},
      {{"--color", "R.BBS"}, Action::Show, Mode::Always},
      {{"--color=never", "--color=auto", "R.BBS"}, Action::Show, Mode::Auto},
      {{"--color=", "R.BBS"}, Action::Usage, Mode::Auto},
      {{"--color=yes", "R.BBS"}, Action::Usage, Mode::Auto},
      {{"--color=Never", "R.BBS"}, Action::Usage, Mode::Auto},
      {{"--colour=never", "R.BBS"}, Action::Usage, Mode::Auto},
      // After "--" it is the file.
      {{"--", "--color=never"}, Action::Show, Mode::Auto},
  };
  for (const Case& c : cases) {
    const ViewCommandLine line(c.arguments);
    EXPECT_EQ(line.action(), c.action) << c.arguments[0];
    EXPECT_EQ(line.colourMode(), c.mode) << c.arguments[0];
  }
}

TEST_F(ViewCommandLineTest, ColoursWhereTheOutputShowsThemUnlessForced) {
  struct Case {
    std::string_view option;
    bool outputColoured;
    bool coloured;
  } cases[] = {
      {"--color=auto", true, true},
      {"--color=auto", false, false},
      {"--color=always", false, true},
      {"--color=never", true, false},
  };
  for (const Case& c : cases) {
    const ViewCommandLine line({c.option, "R.BBS"});
    // Only the last argument differs between the two kinds of output, so it alone decides here
    // whether the output shows colours. The forced modes must give the same answer regardless of
    // it.
    const TerminalCapability output(true, "xterm", c.outputColoured ? "" : "1");
    EXPECT_EQ(line.coloured(output), c.coloured) << c.option << " " << c.outputColoured;
  }
}

}  // namespace
}  // namespace quillbay
