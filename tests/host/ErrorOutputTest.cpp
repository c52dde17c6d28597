/*
 * Writes lines through ErrorOutput into a recording sink and checks what the sink got, in how many
 * sends and with what wait. Text is gathered until its newline and then offered once; a line that
 * the sink does not take is counted instead of retried. finish() sends an unended line and tells
 * of the lines left out, so it comes last.
 */
#include "host/ErrorOutput.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/RecordingTerminalSink.h"

namespace quillbay {
namespace {

TEST(ErrorOutputTest, EachLineGoesOutAsItIsWrittenInOneOffer) {
  RecordingTerminalSink sink;
  ErrorOutput errors(sink);
  errors.stream() << "quillbay: warning: one" << '\n';
  EXPECT_EQ(sink.bytes(), "quillbay: warning: one\n");
  EXPECT_EQ(sink.lastWaitMicros(), ErrorOutput::kWaitMicros);
  errors.stream() << "two, in ";
  errors.stream() << "parts\nthree\n";
  EXPECT_EQ(sink.bytes(), "quillbay: warning: one\ntwo, in parts\nthree\n");
  // The unended "two, in " caused no send of its own, and the write that held two newlines caused
  // two: 1 + 2 = 3.
  EXPECT_EQ(sink.sends(), 3);
  errors.stream() << "unended";
  errors.finish();
  EXPECT_EQ(sink.bytes(), "quillbay: warning: one\ntwo, in parts\nthree\nunended\n");
}

// A shortened line has 500 + 3 + 497 = 1000 bytes. With escapes at the cuts, the first 500 bytes
// would end two bytes into "\x1b", which starts at 498, so the start stops at 498. The last 497
// would begin two bytes into "\x07", so the end keeps just the 495 bytes after it.
TEST(ErrorOutputTest, ALongLineKeepsItsStartAndEndAndNoEscapeIsSplit) {
  const std::size_t limit = ErrorOutput::kLineLimit;
  struct Case {
    const char* what;
    std::string line;
    std::string out;
  } cases[] = {
      {"just at the limit", std::string(limit, 'a'), std::string(limit, 'a')},
      {"one byte over", std::string(limit + 1, 'a'),
       std::string(500, 'a') + "..." + std::string(497, 'a')},
      {"150,000 bytes", "S" + std::string(150'000, 'a') + "E",
       "S" + std::string(499, 'a') + "..." + std::string(496, 'a') + "E"},
      // The start would end inside "\x1b", the end would begin inside one.
      {"escapes at both cuts",
       std::string(498, 'a') + "\\x1b" + std::string(600, 'b') + "\\x07" + std::string(495, 'z'),
       std::string(498, 'a') + "..." + std::string(495, 'z')},
  };
  for (const Case& c : cases) {
    RecordingTerminalSink sink;
    ErrorOutput errors(sink);
    errors.stream() << c.line << '\n';
    EXPECT_EQ(sink.bytes(), c.out + "\n") << c.what;
    EXPECT_LE(sink.bytes().size(), 1024u) << c.what;
  }
}

TEST(ErrorOutputTest, AnOutputThatTakesNothingLosesTheLineNotTheRun) {
  RecordingTerminalSink sink;
  sink.takeAtMost(0);  // a pipe nobody reads, full
  ErrorOutput errors(sink);
  errors.stream() << "first\n";
  EXPECT_EQ(sink.lastWaitMicros(), ErrorOutput::kWaitMicros);
  errors.stream() << "second\n";
  EXPECT_EQ(sink.lastWaitMicros(), 0) << "no more waits once a line was left out";
  // Both lines are gone for good: the sink taking bytes again later brings back neither, only
  // their number.
  EXPECT_EQ(errors.leftOut(), 2u);
  sink.takeAll();
  errors.stream() << "third\n";
  errors.stream() << "fourth\n";
  EXPECT_EQ(sink.lastWaitMicros(), ErrorOutput::kWaitMicros) << "waits again once it took a line";
  errors.finish();
  EXPECT_EQ(sink.bytes(),
            "third\nfourth\n"
            "quillbay: 2 lines of standard error left out: the output did not take them in time\n");
  const std::string told = sink.bytes();
  errors.finish();
  EXPECT_EQ(sink.bytes(), told) << "each line left out is told of once";
}

TEST(ErrorOutputTest, ALineTakenInPartLeavesTheNextOnALineOfItsOwn) {
  RecordingTerminalSink sink;
  sink.takeAtMost(3);
  ErrorOutput errors(sink);
  errors.stream() << "cut short\n";
  sink.takeAll();
  errors.stream() << "whole\n";
  // The newline after "cut" goes out ahead of "whole", since the sink took three bytes and not the
  // first line's own newline.
  EXPECT_EQ(sink.bytes(), "cut\nwhole\n");
  EXPECT_EQ(errors.leftOut(), 1u);
}

TEST(ErrorOutputTest, HeldLinesWaitForTheReleaseUpToABound) {
  RecordingTerminalSink sink;
  ErrorOutput errors(sink);
  errors.hold();
  const std::string line(999, 'x');
  // Each line is 999 bytes and a newline, so this many whole lines fit under the limit and the
  // five after them are left out.
  const std::size_t fit = ErrorOutput::kHeldLimit / 1000;
  for (std::size_t i = 0; i < fit + 5; ++i) errors.stream() << line << '\n';
  EXPECT_EQ(sink.bytes(), "");
  EXPECT_EQ(errors.leftOut(), 5u);
  errors.release();
  EXPECT_EQ(sink.bytes().size(), fit * 1000);
  errors.stream() << "then as they come\n";
  EXPECT_EQ(sink.bytes().substr(fit * 1000), "then as they come\n");
}

}  // namespace
}  // namespace quillbay
