/*
 * Checks that Utf8::repaired() keeps well-formed UTF-8 and puts one replacement character for each
 * byte that belongs to no valid sequence.
 */
#include "host/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbay {
namespace {

TEST(Utf8Test, WellFormedTextStaysAndEachOtherByteIsOneReplacement) {
  const std::string r = "\xef\xbf\xbd";
  // Replacements go by byte, not by broken sequence: e2 95 at the end gives two. In one row "a"
  // stands in a literal of its own, because as a hex digit it would join the escape before it.
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"ASCII, controls included", "/bbs/a\x1b\x7f", "/bbs/a\x1b\x7f"},
      {"two, three and four bytes", "\xc3\xa9\xe2\x95\x90\xf0\x9f\x93\x81",
       "\xc3\xa9\xe2\x95\x90\xf0\x9f\x93\x81"},
      {"a lone continuation byte", "a\x82z", "a" + r + "z"},
      {"a lead byte cut by the end", "a\xe2\x95", "a" + r + r},
      {"a lead byte cut by ASCII",
       "\xe2"
       "a",
       r + "a"},
      {"an overlong slash", "\xc0\xaf", r + r},
      {"an overlong three-byte form", "\xe0\x80\xaf", r + r + r},
      {"a surrogate", "\xed\xa0\x80", r + r + r},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
      {"bytes never in UTF-8", "\xfe\xff", r + r},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8::repaired(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace quillbay
