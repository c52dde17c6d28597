/*
 * Checks the JSON and the table made from a run's statistics against whole expected strings. Both
 * tests use sample(), whose quotes, backslashes and ESC bytes need escaping, and a default
 * RunStats, which has no report and no logs.
 */
#include "run/StatsText.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbay {
namespace {

RunStats sample() {
  RunStats stats;
  stats.status = 1;
  stats.downloads = 7;
  stats.reportDosName = "C:\\BBS\\DAILYDL.BBS";
  stats.reportPath = "/bbs/\"daily\".bbs";
  stats.reportBytes = 743;
  stats.seconds = 0.25;
  RunStats::Log log;
  // Split in two because a hex escape takes in every hex digit that follows: \x1b1 would be one
  // escape, not ESC and then '1'.
  log.extension =
      "0\x1b"
      "1";
  log.dosName =
      "C:\\BBS\\ACTIVITY.0\x1b"
      "1";
  log.path =
      "/bbs/activity.0\x1b"
      "1";
  log.from = 95;
  log.to = 151;
  log.lines = 2;
  log.downloads = 7;
  log.uploads = 1;
  log.nearMisses = 12;
  stats.logs.push_back(log);
  return stats;
}

TEST(StatsTextTest, JsonIsOneObjectOfPlainAsciiWithItsStringsEscaped) {
  // ESC arrives as the visible text \x1b with its backslash doubled, so a JSON parser gets four
  // plain characters back, not the byte.
  EXPECT_EQ(StatsText::json(sample()),
            "{\"status\":1,\"downloads\":7,\"report\":{\"dos_name\":\"C:\\\\BBS\\\\DAILYDL.BBS\","
            "\"path\":\"/bbs/\\\"daily\\\".bbs\",\"bytes\":743},\"seconds\":0.250,\"logs\":["
            "{\"extension\":\"0\\\\x1b1\",\"dos_name\":\"C:\\\\BBS\\\\ACTIVITY.0\\\\x1b1\","
            "\"path\":\"/bbs/activity.0\\\\x1b1\",\"from\":95,\"to\":151,\"lines\":2,"
            "\"downloads\":7,\"uploads\":1,\"near_misses\":12}]}\n");
  EXPECT_EQ(StatsText::json(RunStats{}),
            "{\"status\":0,\"downloads\":0,\"report\":{\"dos_name\":\"\",\"path\":\"\","
            "\"bytes\":0},\"seconds\":0.000,\"logs\":[]}\n");
}

TEST(StatsTextTest, TheTableLinesUpItsColumns) {
  // The first column fits the longest name as escaped, here 22 characters, plus a gap of two; with
  // no logs the 3 of its heading decide.
  EXPECT_EQ(StatsText::table(sample()),
            "status 1, 7 downloads, 0.250 seconds\n"
            "report C:\\BBS\\DAILYDL.BBS (/bbs/\"daily\".bbs), 743 bytes\n"
            "log                     from   to  lines  downloads  uploads  near misses\n"
            "C:\\BBS\\ACTIVITY.0\\x1b1    95  151      2          7        1           12\n");
  EXPECT_EQ(StatsText::table(RunStats{}),
            "status 0, 0 downloads, 0.000 seconds\n"
            "report none, 0 bytes\n"
            "log  from  to  lines  downloads  uploads  near misses\n");
}

}  // namespace
}  // namespace quillbay
