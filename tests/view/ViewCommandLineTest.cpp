#include "view/ViewCommandLine.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using Action = ViewCommandLine::Action;

class ViewCommandLineTest : public ::testing::Test {};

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
      {{"R.BBS", "--version"}, Action::Version, "R.BBS", "the board", false},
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
    EXPECT_EQ(line.problem().empty(), c.action != Action::Usage) << args;
  }
}

}  // namespace
}  // namespace quillbay
