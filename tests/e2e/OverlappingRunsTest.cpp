// Runs of the real program that overlap in one board directory: every failing
// run adds its two lines to QUILLBAY.ERR whole, and finishing runs leave one
// complete report and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "RunFiles.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";

// The CR LF lines of bytes; a last line without a line end is kept as it is.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find(kCrLf, start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<int> runAtOnce(int count, const fs::path& board) {
  std::vector<pid_t> started;
  for (int i = 0; i < count; ++i) started.push_back(ProgramRun::start({QUILLBAY_BINARY}, board));
  std::vector<int> statuses;
  for (pid_t pid : started) statuses.push_back(pid < 0 ? -1 : ProgramRun::waitFor(pid));
  return statuses;
}

TEST(OverlappingRunsTest, FiftyFailingRunsAtOnceAddOneHundredWholeLines) {
  // No QUILLBAY.DAT: every run takes the first route at about the same moment.
  ScratchDir board;
  const std::string older = "an older record" + kCrLf;
  std::ofstream(board.path() / "QUILLBAY.ERR", std::ios::binary) << older;

  for (int status : runAtOnce(50, board.path())) EXPECT_EQ(status, 1);

  const std::string bytes = readWholeFile(board.path() / "QUILLBAY.ERR");
  ASSERT_EQ(bytes.compare(0, older.size(), older), 0);
  std::vector<std::string> lines = linesOf(bytes.substr(older.size()));
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(bytes.size(), older.size() + 50 * (28 + 22 + 2 + 79 + 2));
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    EXPECT_TRUE(isDatedLine(lines[i], "QUILLBAY.DAT not found")) << i << ": " << lines[i];
    EXPECT_EQ(lines[i + 1], std::string(79, '-')) << i + 1;
  }
}

TEST(OverlappingRunsTest, TenFinishingRunsAtOnceLeaveOneCompleteReport) {
  // Ten runs on one board and one on a board of its own, all at once; each
  // finished run holds its screen for five seconds, so they overlap whole.
  ScratchDir shared;
  ScratchDir alone;
  for (const fs::path& board : {shared.path(), alone.path()}) {
    for (const char* name : {"QUILLBAY.DAT", "activity.001", "ACTIVITY.002", "ACTIVITY.003"})
      fs::copy_file(fs::path(QUILLBAY_SOURCE_DIR) / "examples" / name, board / name);
  }
  std::ofstream(shared.path() / "DAILYDL.BBS", std::ios::binary) << "an earlier report" << kCrLf;
  const std::set<std::string> before = namesIn(shared.path());

  std::vector<pid_t> started;
  started.push_back(ProgramRun::start({QUILLBAY_BINARY}, alone.path()));
  for (int i = 0; i < 10; ++i)
    started.push_back(ProgramRun::start({QUILLBAY_BINARY}, shared.path()));
  for (pid_t pid : started) EXPECT_EQ(pid < 0 ? -1 : ProgramRun::waitFor(pid), 0);

  const std::string single = readWholeFile(alone.path() / "DAILYDL.BBS");
  ASSERT_EQ(single.substr(single.size() - 9), "@PAUSE@\r\n");
  EXPECT_EQ(withoutClockTexts(readWholeFile(shared.path() / "DAILYDL.BBS")),
            withoutClockTexts(single));
  EXPECT_EQ(namesIn(shared.path()), before) << "no temporary file is left";
}

}  // namespace
}  // namespace quillbay
