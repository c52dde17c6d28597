/*
 * Checks how a pattern with * and ? is held against a file name, and how a text with one pattern
 * to a line becomes a list of exclusions.
 */
#include "history/Exclusions.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(ExclusionsTest, DosWildcardsMatchTheWholeNameWithoutRegardToAsciiCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // The dot is an ordinary character here, so *.QWK does not match QWK. A*B*C fits AXXBYYBC with
  // the stars taking XX and YYB; a trailing D is left over and fails it.
  const Case cases[] = {
      {"*.QWK", "BOARD.QWK", true},
      {"*.qwk", "board.Qwk", true},
      {"*.QWK", "BOARD.QWKX", false},
      {"*.QWK", "QWK", false},
      {"?", "A", true},
      {"?", "", false},
      {"??.ZIP", "AB.ZIP", true},
      {"??.ZIP", "ABC.ZIP", false},
      {"A*B*C", "AXXBYYBC", true},
      {"A*B*C", "AXXBYYBCD", false},
      {"*", "", true},
      {"", "", true},
      {"GAMES.ZIP", "GAMES.ZIP ", false},
      {"G*S.*", "GAMES.ZIP", true},
      {"\x82*", "\x82X", true},
      {"\x82*", "\x90X", false},  // no folding above 127
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Exclusions::matches(c.pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
  }
}

TEST(ExclusionsTest, APatternsFileSkipsBlankAndCommentLinesInLfOrCrLf) {
  Exclusions exclusions;
  // SYSOP.TXT has no line end after it and must still count. The #*.ZIP line is dropped whole, so
  // it does not even exclude a file of that very name.
  exclusions.addLines("# mail packets\r\n*.QWK\r\n\r\n   \n*.REP\n#*.ZIP\nSYSOP.TXT");
  EXPECT_TRUE(exclusions.excludes("board.qwk"));
  EXPECT_TRUE(exclusions.excludes("BOARD.REP"));
  EXPECT_TRUE(exclusions.excludes("sysop.txt"));
  EXPECT_FALSE(exclusions.excludes("GAMES.ZIP"));
  EXPECT_FALSE(exclusions.excludes("#*.ZIP"));
  EXPECT_FALSE(Exclusions().excludes("ANY.ZIP"));
}

}  // namespace
}  // namespace quillbay
