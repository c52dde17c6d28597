/*
 * Pins the exact text StatsText gives for a RunStats, as JSON and as a table for people. One
 * filled-in sample and a default-constructed RunStats go through both forms, so a change in
 * spacing, key order or number format fails here. A table of cases then checks how the report's
 * two names are encoded in JSON, each with its own source encoding.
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
  // The literal is split because a hex escape takes all hex digits that follow: "\x1b1" would be
  // one escape, not ESC and then "1".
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

TEST(StatsTextTest, JsonIsOneObjectOfPlainAscii) {
  EXPECT_EQ(StatsText::json(sample()),
            "{\"status\":1,\"downloads\":7,\"report\":{\"dos_name\":\"C:\\\\BBS\\\\DAILYDL.BBS\","
            "\"path\":\"/bbs/\\\"daily\\\".bbs\",\"bytes\":743},\"seconds\":0.25,\"logs\":["
            "{\"extension\":\"0\\u001b1\",\"dos_name\":\"C:\\\\BBS\\\\ACTIVITY.0\\u001b1\","
            "\"path\":\"/bbs/activity.0\\u001b1\",\"from\":95,\"to\":151,\"lines\":2,"
            "\"downloads\":7,\"uploads\":1,\"near_misses\":12}]}\n");
  // With nothing filled in, the keys all remain, seconds still has a decimal point and logs is an
  // empty array.
  EXPECT_EQ(StatsText::json(RunStats{}),
            "{\"status\":0,\"downloads\":0,\"report\":{\"dos_name\":\"\",\"path\":\"\","
            "\"bytes\":0},\"seconds\":0.0,\"logs\":[]}\n");
}

TEST(StatsTextTest, JsonStringsCarryTheNamesFaithfully) {
  // A DOS name is code page 437 text; a host path is UTF-8 where it is
  // well-formed, each other byte U+FFFD.
  struct Case {
    const char* what;
    std::string dosName;
    std::string path;
    std::string json;  // the report's two strings, as JSON gives them
  } cases[] = {
      {"a CP437 letter", "C:\\CAF\x82.BBS", "/caf\xc3\xa9.bbs",
       "\"dos_name\":\"C:\\\\CAF\\u00e9.BBS\",\"path\":\"/caf\\u00e9.bbs\""},
      {"a backslash and x is not that byte", "C:\\CAF\\x82", "/caf\\x82",
       "\"dos_name\":\"C:\\\\CAF\\\\x82\",\"path\":\"/caf\\\\x82\""},
      {"box drawing, a no-break space", "C:\\\xcd\xff", "/\xe2\x95\x90",
       "\"dos_name\":\"C:\\\\\\u2550\\u00a0\",\"path\":\"/\\u2550\""},
      {"a path in Latin-1", "C:\\A", "/caf\xe9",
       "\"dos_name\":\"C:\\\\A\",\"path\":\"/caf\\ufffd\""},
      {"a cut sequence, one U+FFFD a byte", "C:\\A", "/\xe2\x95",
       "\"dos_name\":\"C:\\\\A\",\"path\":\"/\\ufffd\\ufffd\""},
      {"a character beyond the first plane", "C:\\A", "/\xf0\x9f\x93\x81",
       "\"dos_name\":\"C:\\\\A\",\"path\":\"/\\ud83d\\udcc1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunStats stats;
    stats.reportDosName = c.dosName;
    stats.reportPath = c.path;
    // The opening brace and the "bytes" key pin both ends, so extra text in either string fails.
    // In the last case U+1F4C1 less 0x10000 is 0xF4C1, which splits into the surrogates d83d and
    // dcc1.
    EXPECT_NE(StatsText::json(stats).find("{" + c.json + ",\"bytes\""), std::string::npos)
        << StatsText::json(stats);
  }
}

TEST(StatsTextTest, TheTableLinesUpItsColumns) {
  // ESC is written as the four characters \x1b, making the log name 22 columns wide; "log" is
  // padded to match. Backslashes stay single here.
  EXPECT_EQ(StatsText::table(sample()),
            "status 1, 7 downloads, 0.250 seconds\n"
            "report C:\\BBS\\DAILYDL.BBS (/bbs/\"daily\".bbs), 743 bytes\n"
            "log                     from   to  lines  downloads  uploads  near misses\n"
            "C:\\BBS\\ACTIVITY.0\\x1b1    95  151      2          7        1           12\n");
  // Without logs the columns shrink to their headings, two blanks apart.
  EXPECT_EQ(StatsText::table(RunStats{}),
            "status 0, 0 downloads, 0.000 seconds\n"
            "report none, 0 bytes\n"
            "log  from  to  lines  downloads  uploads  near misses\n");
}

}  // namespace
}  // namespace quillbay
