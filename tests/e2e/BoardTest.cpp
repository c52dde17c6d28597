// Runs the built quillbay on a board of several activity logs with thousands of
// lines (tests/fixtures/board, written by make_board.py there) and compares the
// whole report with the one the generator built from the names it put in.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "ProgramRun.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const fs::path kBoard = fs::path(QUILLBAY_SOURCE_DIR) / "tests/fixtures/board";
const char* const kInputs[] = {"QUILLBAY.DAT", "ACTIVITY.001", "ACTIVITY.002", "ACTIVITY.003",
                               "ACTIVITY.004"};

class BoardTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(BoardTest, ReportListsEveryDownloadOfEveryLog) {
  for (const char* name : kInputs) fs::copy_file(kBoard / name, dir.path() / name);

  const ProgramRun run = ProgramRun::of({QUILLBAY_BINARY}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(dir.path() / "QUILLBAY.ERR"));
  for (const char* name : kInputs)
    EXPECT_EQ(readWholeFile(dir.path() / name), readWholeFile(kBoard / name)) << name;

  // The expected report holds "mm-dd-yy" for the header date and "h:mmxm" for
  // the start time; everything around them must match byte for byte.
  const std::string expected = readWholeFile(kBoard / "expected.BBS");
  const std::size_t datePlace = expected.find("mm-dd-yy");
  const std::size_t timePlace = expected.find("h:mmxm");
  ASSERT_NE(datePlace, std::string::npos);
  ASSERT_NE(timePlace, std::string::npos);
  const std::string beforeDate = expected.substr(0, datePlace);
  const std::string beforeTime = expected.substr(datePlace + 8, timePlace - datePlace - 8);
  const std::string afterTime = expected.substr(timePlace + 6);

  const std::string report = readWholeFile(dir.path() / "DAILYDL.BBS");
  ASSERT_GE(report.size(), beforeDate.size() + 8 + beforeTime.size() + 6 + afterTime.size());
  EXPECT_EQ(report.substr(0, beforeDate.size()), beforeDate);
  const std::string date = report.substr(beforeDate.size(), 8);
  EXPECT_TRUE(
      std::regex_match(date, std::regex("(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])-[0-9]{2}")))
      << date;
  const std::size_t timeStart = beforeDate.size() + 8 + beforeTime.size();
  EXPECT_EQ(report.substr(beforeDate.size() + 8, beforeTime.size()), beforeTime);
  const std::size_t timeEnd = report.find("\r\n", timeStart);
  ASSERT_NE(timeEnd, std::string::npos);
  const std::string time = report.substr(timeStart, timeEnd - timeStart);
  EXPECT_TRUE(std::regex_match(time, std::regex("([1-9]|1[0-2]):[0-5][0-9][ap]m"))) << time;
  EXPECT_EQ(report.substr(timeEnd), afterTime);
}

}  // namespace
}  // namespace quillbay
