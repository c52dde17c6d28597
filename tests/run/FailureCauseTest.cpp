/*
 * Checks how FailureCause turns a failure into one printable line of bounded length. One test pins
 * the exact cut that shortened makes for small limits; the other passes names of 32 KiB through
 * the functions that build whole lines and checks length, prefix, surviving name parts and
 * escaping.
 */
#include "run/FailureCause.h"

#include <gtest/gtest.h>

#include <string>

#include "host/Failure.h"

namespace quillbay {
namespace {

// The dots take 3 of the limit and the start gets the odd character: limit 20 leaves 17, split 9
// and 8. With limit 14 the halves are 6 and 5, so ab\x1b fits exactly, but \x9bde needs 6 and
// shrinks to de.
TEST(FailureCauseTest, ALongNameKeepsItsStartAndEndAroundDots) {
  struct Case {
    std::string bytes;
    std::size_t limit;
    std::string shown;
  } cases[] = {
      {"DAILYDL.BBS", 20, "DAILYDL.BBS"},
      {std::string(20, 'a'), 20, std::string(20, 'a')},
      {std::string(150, 'a') + "END", 20, "aaaaaaaaa...aaaaaEND"},
      {"/board/" + std::string(100, 'x') + "/DAILYDL.BBS", 30, "/board/xxxxxxx...x/DAILYDL.BBS"},
      // Escapes are whole or left out.
      {std::string(10, '\x01'), 13, "\\x01...\\x01"},
      {"ab\x1b" + std::string(30, 'c') +
           "\x9b"
           "de",
       14, "ab\\x1b...de"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureCause::shortened(c.bytes, c.limit), c.shown) << c.bytes;
  }
}

TEST(FailureCauseTest, LinesStayUnderOneKibibyteHoweverLongTheirNames) {
  const std::string longName = "C:\\BBS\\" + std::string(32 * 1024, 'N') + ".BBS";
  const std::string longPath = "/bbs/" + std::string(32 * 1024, 'n') + ".bbs";
  const Failure create("create " + longName, "it is " + longName + ", which the run reads",
                       longPath);
  // Escaping makes four characters of each ESC, so this message alone would grow to 20000.
  const std::string message = "QUILLBAY could not find ACTIVITY." + std::string(5000, '\x1b');
  for (const std::string& line :
       {FailureCause::routed(create, message, FailureCause::cutNote(create, {longName})),
        FailureCause::unrecorded(create, message, create),
        FailureCause::shortened("quillbay: " + FailureCause::of(create),
                                FailureCause::kLineLimit)}) {
    // The added 1 leaves room for a line end.
    EXPECT_LT(line.size() + 1, 1024u) << line;
    EXPECT_TRUE(line.starts_with("quillbay: ")) << line;
    EXPECT_NE(line.find("cannot create C:\\BBS\\NNN"), std::string::npos) << line;
    EXPECT_NE(line.find("NNN.BBS: /bbs/nnn"), std::string::npos) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  }
  EXPECT_EQ(FailureCause::routed(create, message).substr(0, 60),
            "quillbay: cannot create C:\\BBS\\" + std::string(29, 'N'));
  EXPECT_TRUE(FailureCause::routed(create, message).ends_with("\\x1b\\x1b\")"));
}

}  // namespace
}  // namespace quillbay
