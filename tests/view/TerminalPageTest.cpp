/*
 * Runs display files through AtCodeParser into a TerminalPage and compares the exact bytes that a
 * RecordingViewTerminal collected. Coloured style is expected to yield UTF-8 text with SGR
 * colours, erase sequences and a closing reset, while Plain style yields text and line ends
 * without escape sequences. Tests that care only about the text compare the joined output; the
 * pause test compares the list of separate writes, because there the order of writing and waiting
 * matters.
 */
#include "view/TerminalPage.h"

#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "terminal/SgrColour.h"
#include "testing/RecordingViewTerminal.h"
#include "view/AtCodeParser.h"

namespace quillbay {
namespace {

class TerminalPageTest : public ::testing::Test {
 protected:
  using Style = TerminalPage::Style;

  // The result is built while the page still exists, so output that arrived only in the page's
  // destructor would be missing from it. The caller owns the terminal and can still inspect its
  // separate writes afterwards.
  std::string show(std::string_view file, RecordingViewTerminal& terminal,
                   std::string_view board = "the board", Style style = Style::Coloured) {
    TerminalPage page(terminal, terminal, board, style);
    AtCodeParser(page).parse(file);
    return terminal.all();
  }
  std::string show(std::string_view file, Style style = Style::Coloured) {
    RecordingViewTerminal terminal;
    return show(file, terminal, "the board", style);
  }
};

TEST_F(TerminalPageTest, HandMadeFileWithEveryCode) {
  RecordingViewTerminal coloured;
  EXPECT_EQ(show(readViewFixture("allcodes.bbs"), coloured, "R&D <Board>"),
            readViewFixture("allcodes.ans"));
  RecordingViewTerminal plain;
  EXPECT_EQ(show(readViewFixture("allcodes.bbs"), plain, "R&D <Board>", Style::Plain),
            readViewFixture("allcodes.txt"));
}

TEST_F(TerminalPageTest, PlainTextHasNoEscapeSequences) {
  // A clear in plain text takes effect only once something visible or a line end follows. In
  // "a@CLS@\r\nb" the clear finishes the line of "a" and adds one empty line, then the file's own
  // line end adds another, giving "a\n\n\nb\n".
  struct Case {
    std::string_view file;
    std::string_view shown;
  } cases[] = {
      {"", ""},
      {"@0E@a@4F@b\r\n", "ab\n"},
      // A clear before anything is shown leaves nothing; between screens it
      // leaves one empty line, however many clears stand there.
      {"@CLS@a", "a\n"},
      {"a@CLS@b", "a\n\nb\n"},
      {"a\r\n@CLS@@CLS@b\r\n", "a\n\nb\n"},
      {"a@CLS@", "a\n"},
      {"a@CLS@\r\nb", "a\n\n\nb\n"},
      {"a@CLS@@BBS@", "a\n\nthe board\n"},
      // Nobody can answer a pause in a pipe or a file: no prompt.
      {"a@PAUSE@b\r\n", "ab\n"},
      {"a@CLS@@PAUSE@", "a\n"},
      {"a@CLS@@PAUSE@b", "a\n\nb\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(c.file, Style::Plain), c.shown) << c.file;
}

// IBM colours use bit 1 for blue and 4 for red, SGR the reverse, so those two bits swap; 8 selects
// the bright range, 60 higher. Foreground 14 is 8 + 6: 6 becomes 3, and 30 + 3 + 60 gives 93.
// Backgrounds start at 40, so 9 becomes 104.
TEST_F(TerminalPageTest, IbmColoursToSgr) {
  struct Case {
    int foreground, background;
    const char* sgr;
  } cases[] = {
      {0, 0, "\x1b[30;40m"},   {1, 0, "\x1b[34;40m"},  {2, 0, "\x1b[32;40m"},
      {3, 0, "\x1b[36;40m"},   {4, 0, "\x1b[31;40m"},  {5, 0, "\x1b[35;40m"},
      {6, 0, "\x1b[33;40m"},   {7, 0, "\x1b[37;40m"},  {8, 0, "\x1b[90;40m"},
      {9, 0, "\x1b[94;40m"},   {10, 0, "\x1b[92;40m"}, {11, 0, "\x1b[96;40m"},
      {12, 0, "\x1b[91;40m"},  {13, 0, "\x1b[95;40m"}, {14, 0, "\x1b[93;40m"},
      {15, 0, "\x1b[97;40m"},  {7, 1, "\x1b[37;44m"},  {7, 3, "\x1b[37;46m"},
      {7, 4, "\x1b[37;41m"},   {7, 6, "\x1b[37;43m"},  {0, 7, "\x1b[30;47m"},
      {0, 8, "\x1b[30;100m"},  {0, 9, "\x1b[30;104m"}, {0, 14, "\x1b[30;103m"},
      {0, 15, "\x1b[30;107m"},
  };
  for (const Case& c : cases) {
    const Colour colour{static_cast<std::uint8_t>(c.foreground),
                        static_cast<std::uint8_t>(c.background)};
    std::string sgr;
    SgrColour::append(sgr, colour);
    EXPECT_EQ(sgr, c.sgr) << c.foreground << " on " << c.background;
  }
}

// The reset comes before the line end the page adds itself, but after one already in the file.
// After a clear the cursor is at the start of an empty screen, so no line end is added.
TEST_F(TerminalPageTest, EndsWithResetAndAFinishedLine) {
  struct Case {
    std::string_view file;
    std::string_view shown;
  } cases[] = {
      {"", "\x1b[0m"},
      {"a\r\n", "a\n\x1b[0m"},
      {"@0E@a", "\x1b[93;40ma\x1b[0m\n"},
      {"a@CLS@", "a\x1b[2J\x1b[H\x1b[0m"},
      {"@BBS@", "the board\x1b[0m\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(c.file), c.shown) << c.file;
}

TEST_F(TerminalPageTest, NoByteOfTheFileReachesTheTerminalAsAControl) {
  std::string file;
  for (int b = 0; b < 256; ++b) {
    // These four bytes have a meaning for the parser: code sign, CR, LF and Ctrl-Z. Left in,
    // Ctrl-Z would end the data early and hide every later byte from the check.
    if (b != '@' && b != 13 && b != 10 && b != 26) file += static_cast<char>(b);
  }
  for (const auto& [style, end] : {std::pair{Style::Coloured, std::string_view("\x1b[0m\n")},
                                   std::pair{Style::Plain, std::string_view("\n")}}) {
    std::string shown = show("@1E@" + file + "@CLS@x", style);
    ASSERT_TRUE(shown.ends_with(end));
    shown.resize(shown.size() - end.size());
    // Plain text has no escape byte at all; coloured output only its own SGR
    // and erase sequences.
    if (style == Style::Coloured) {
      // Only one occurrence of each sequence is removed, so a repeated one would leave its escape
      // byte for the final loop to catch.
      for (std::string_view own : {"\x1b[93;44m", "\x1b[2J\x1b[H"}) {
        ASSERT_NE(shown.find(own), std::string::npos);
        shown.erase(shown.find(own), own.size());
      }
    } else {
      ASSERT_TRUE(shown.ends_with("\n\nx"));
      shown.resize(shown.size() - 3);
    }
    // Unsigned, so that UTF-8 bytes from 128 up don't compare as negative and count as controls.
    for (unsigned char u : shown) EXPECT_FALSE(u < 32 || u == 127) << int(u);
  }
}

TEST_F(TerminalPageTest, BoardNameControlBytesShownAsGlyphs) {
  RecordingViewTerminal terminal;
  // Only the escape byte and 0x7F become glyphs; "[2J" stays as ordinary text, harmless without
  // its escape.
  EXPECT_EQ(show("@BBS@\r\n", terminal, "A\x1b[2J\x7f"), "A\u2190[2J\u2302\n\x1b[0m");
}

TEST_F(TerminalPageTest, PauseWaitsForAKeyOnlyWhenSomeoneIsThere) {
  const std::string prompt(TerminalPage::kPausePrompt);
  {
    RecordingViewTerminal terminal(/*interactive=*/false);
    show("a@PAUSE@b", terminal);
    EXPECT_EQ(terminal.sent, std::vector<std::string>{"a" + prompt + "b\x1b[0m\n"});
  }
  {
    // The prompt reaches the screen before the wait and is erased after it.
    RecordingViewTerminal terminal(/*interactive=*/true);
    show("a@PAUSE@b", terminal);
    // The 25 columns moved back must match the prompt's width, or the erase would start in the
    // wrong place.
    EXPECT_EQ(terminal.sent,
              (std::vector<std::string>{"a" + prompt, "<key>", "\x1b[25D\x1b[Kb\x1b[0m\n"}));
  }
  {
    // Ctrl-C at the prompt: the rest of the file is not shown.
    RecordingViewTerminal terminal(/*interactive=*/true, /*keyContinues=*/false);
    show("@0E@a@PAUSE@b", terminal);
    // A stop skips the erase, so the prompt stays on screen, but the colour is still reset and the
    // line finished.
    EXPECT_EQ(terminal.sent,
              (std::vector<std::string>{"\x1b[93;40ma" + prompt, "<key>", "\x1b[0m\n"}));
  }
  {
    // Plain text on a terminal: the prompt is overwritten without a sequence.
    RecordingViewTerminal terminal(/*interactive=*/true);
    show("a@PAUSE@b", terminal, "the board", Style::Plain);
    // One backspace per prompt byte: back to its start, spaces over it, then back again so "b"
    // follows "a" directly.
    const std::string back(prompt.size(), '\b');
    EXPECT_EQ(terminal.sent,
              (std::vector<std::string>{"a" + prompt, "<key>",
                                        back + std::string(prompt.size(), ' ') + back + "b\n"}));
  }
}

}  // namespace
}  // namespace quillbay
