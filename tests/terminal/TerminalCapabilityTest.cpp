/*
 * Checks, case by case, when an output gets the drawn screen and when it gets colours, from
 * whether it is a terminal and from its TERM and NO_COLOR values.
 */
#include "terminal/TerminalCapability.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(TerminalCapabilityTest, ScreenAndColoursOnlyWhereTheyCanBeSeen) {
  struct Case {
    bool terminal;
    // Any text in noColour turns colours off, so "0" acts like "1"; an empty term rules out the
    // screen just as "dumb" does.
    std::string_view term, noColour;
    bool screen, coloured;
  } cases[] = {
      {true, "xterm-256color", "", true, true},
      {true, "xterm", "1", true, false},
      {true, "xterm", "0", true, false},
      {true, "dumb", "", false, false},
      {true, "", "", false, false},
      {false, "xterm", "", false, false},
  };
  for (const Case& c : cases) {
    const TerminalCapability output(c.terminal, c.term, c.noColour);
    EXPECT_EQ(output.drawsScreen(), c.screen)
        << "terminal " << c.terminal << " TERM=" << c.term << " NO_COLOR=" << c.noColour;
    EXPECT_EQ(output.coloured(), c.coloured)
        << "terminal " << c.terminal << " TERM=" << c.term << " NO_COLOR=" << c.noColour;
  }
}

}  // namespace
}  // namespace quillbay
