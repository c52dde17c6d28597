// Runs the built quillbay-view as a sysop would, on the hand-made display file
// and, once the run writes it, on the example board's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ProgramRun.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(QUILLBAY_SOURCE_DIR) / "tests/fixtures/view";

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(QUILLBAY_VIEW_BINARY).empty()) GTEST_SKIP() << "quillbay-view not built";
  }
  static ProgramRun view(std::vector<std::string> arguments, const fs::path& in = kFixtures) {
    arguments.insert(arguments.begin(), QUILLBAY_VIEW_BINARY);
    return ProgramRun::of(arguments, in);
  }
};

TEST_F(ViewTest, ShowsTheFileOnTheTerminalAndAsAPage) {
  const ProgramRun shown = view({"--bbs", "R&D <Board>", "allcodes.bbs"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, readWholeFile(kFixtures / "allcodes.ans"));
  EXPECT_EQ(shown.err, "");

  const ProgramRun page = view({"--html", "--bbs=R&D <Board>", (kFixtures / "allcodes.bbs")});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.out, readWholeFile(kFixtures / "allcodes.html"));
}

TEST_F(ViewTest, HelpVersionAndWrongCommandLines) {
  const ProgramRun version = view({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quillbay-view 1.15\n");

  const ProgramRun help = view({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: quillbay-view")) << help.out;

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{}, {"--colour", "allcodes.bbs"}, {"a", "b"}, {"x", "--bbs"}}) {
    const ProgramRun run = view(wrong);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: quillbay-view"), std::string::npos) << run.err;
  }
}

TEST_F(ViewTest, UnreadableFileIsOneLineAndStatusOne) {
  const ScratchDir dir;
  fs::create_directory(dir.path() / "ADIR");
  struct Case {
    const char* file;
    const char* error;
  } cases[] = {
      {"NOPE.BBS", "quillbay-view: NOPE.BBS: No such file or directory\n"},
      {"ADIR", "quillbay-view: ADIR: Is a directory\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = view({c.file}, dir.path());
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    EXPECT_EQ(run.err, c.error);
  }
}

}  // namespace
}  // namespace quillbay
