#include "run/CheckRun.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "host/StopFlag.h"
#include "testing/MemoryFileSystem.h"

namespace quillbay {
namespace {

const std::string kCrLf = "\r\n";

TEST(CheckRunTest, TellsWhereARunWouldEndAndOpensNothingForWriting) {
  std::string twentyFive;
  for (int i = 0; i < 25; ++i) twentyFive += "001" + kCrLf;
  struct Case {
    const char* name;
    std::optional<std::string> config;  // none: no QUILLBAY.DAT
    int status;
    std::string last;  // the last line told
  } cases[] = {
      {"finishes", "DAILYDL\r\n001,001\r\n", 0, "a run would finish: 2 downloads in 2 logs"},
      {"no configuration", std::nullopt, 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT not found"},
      {"first line begins with 0", "0\r\n001\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing [path][filename]"},
      {"report base too long", "DAILYDLXX\r\n001\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing ACTIVITY log "
       "extension(s)"},
      {"report directory missing", "\\NOPE\\DAILYDL\r\n001\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing ACTIVITY log "
       "extension(s)"},
      {"first log missing", "DAILYDL\r\nMIA\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing ACTIVITY log "
       "extension(s)"},
      {"second log missing", "DAILYDL\r\n001,MIA\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY could not find ACTIVITY.MIA"},
      {"twenty-five logs", "DAILYDL\r\n" + twentyFive, 0,
       "a run would end after the last log, without the report's closing part: 25 downloads in "
       "25 logs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    if (c.config) files.setFile("QUILLBAY.DAT", *c.config);
    files.setFile("ACTIVITY.001", "      * File [ONE.ZIP] sent" + kCrLf);
    StopFlag stop;
    std::ostringstream out;
    std::ostringstream errors;

    EXPECT_EQ(CheckRun(files, stop, out, errors).run(), c.status);
    const std::string told = out.str();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.substr(told.rfind('\n', told.size() - 2) + 1), c.last + "\n") << told;
    EXPECT_EQ(errors.str(), "");
    for (const std::string& call : files.record()) {
      EXPECT_FALSE(call.starts_with("create") || call.starts_with("openReadWrite") ||
                   call.starts_with("write"))
          << call;
    }
    EXPECT_EQ(files.openFiles(), 0);
  }
}

TEST(CheckRunTest, StopSignalEndsTheCheck) {
  MemoryFileSystem files;
  files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  files.setFile("ACTIVITY.001", "x\r\n");
  StopFlag stop;
  stop.raise(15);
  std::ostringstream out;
  std::ostringstream errors;
  EXPECT_EQ(CheckRun(files, stop, out, errors).run(), 128 + 15);
  EXPECT_EQ(files.openFiles(), 0);
}

}  // namespace
}  // namespace quillbay
