/*
 * Checks on sample strings that escaping keeps printable ASCII as it is, backslashes included, and
 * turns control bytes, DEL and bytes from 0x80 up into \x with two lower-case hex digits.
 */
#include "host/PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbay {
namespace {

TEST(PrintableTextTest, BytesBelowThirtyTwoAndAboveOneHundredTwentySixAreEscaped) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"C:\\BBS\\DAILYDL.BBS ~!", "C:\\BBS\\DAILYDL.BBS ~!"},
      {"\x1b[2J\x1b]0;X\x07", "\\x1b[2J\\x1b]0;X\\x07"},
      {"A\r\nB", "A\\x0d\\x0aB"},
      {std::string("\0\x1f\x7f\x80\x9b\xff", 6), "\\x00\\x1f\\x7f\\x80\\x9b\\xff"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableText::escape(c.in), c.out);
}

}  // namespace
}  // namespace quillbay
