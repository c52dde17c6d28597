#include "view/AtCodeParser.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbay {
namespace {

// Writes glyph bytes as they are and every other request in brackets.
class TraceSink : public AtCodeSink {
 public:
  explicit TraceSink(bool continueAtPause = true) : continueAtPause_(continueAtPause) {}
  void glyph(unsigned char byte) override { trace += static_cast<char>(byte); }
  void lineEnd() override { trace += "[nl]"; }
  void clear() override { trace += "[cls]"; }
  void colour(Colour c) override {
    trace += "[" + std::to_string(c.foreground) + " on " + std::to_string(c.background) + "]";
  }
  void boardName() override { trace += "[bbs]"; }
  bool pause() override {
    trace += "[pause]";
    return continueAtPause_;
  }
  void finish() override { trace += "[end]"; }

  std::string trace;

 private:
  bool continueAtPause_;
};

class AtCodeParserTest : public ::testing::Test {
 protected:
  std::string trace(std::string_view file) {
    TraceSink sink;
    AtCodeParser(sink).parse(file);
    return sink.trace;
  }
};

struct Case {
  std::string_view file;
  std::string_view trace;
};

// Display files and what the parser hands to the sink for each.
const Case kCodeCases[] = {
    {"", "[end]"},
    {"@CLS@ @NOSTOP@x", "[cls] x[end]"},
    {"@BBS@@PAUSE@", "[bbs][pause][end]"},
    // Background first, foreground second; hex digits in either case.
    {"@0E@@4F@@f1@@8c@", "[14 on 0][15 on 4][1 on 15][12 on 8][end]"},
    // Unknown words, lower-case words and non-hex pairs stand as written.
    {"@XYZ@ @cls@ @1G@ @123@", "@XYZ@ @cls@ @1G@ @123@[end]"},
    // Lone signs: at the end, with no partner, doubled before a code.
    {"a@", "a@[end]"},
    {"a@b", "a@b[end]"},
    {"@@07@", "@[7 on 0][end]"},
    {"me@host @0A@", "me@host [10 on 0][end]"},
    // A code never spans a line end.
    {"@0\r\nA@", "@0[nl]A@[end]"},
    {"a\r\nb", "a[nl]b[end]"},
    {"a\rb\nc", "a[nl]b[nl]c[end]"},
    {"\n\r", "[nl][nl][end]"},
    {"\r\r\n", "[nl][nl][end]"},
    // The first Ctrl-Z ends the data: nothing after it is shown, not even a
    // code it would complete.
    {"a\r\n\x1a@CLS@b", "a[nl][end]"},
    {"\x1a", "[end]"},
    {"@0\x1a"
     "E@x",
     "@0[end]"},
    {"x\x1a\x1a"
     "y",
     "x[end]"},
    // The longest word, and one byte longer.
    {"@NOSTOP@@NOSTOPS@", "@NOSTOPS@[end]"},
    {"@NOSTOP", "@NOSTOP[end]"},
    {"a\r", "a[nl][end]"},
};

TEST_F(AtCodeParserTest, CodesLineEndsAndWhatIsShownAsItStands) {
  for (const Case& c : kCodeCases) EXPECT_EQ(trace(c.file), c.trace) << c.file;
}

// A file read in blocks may be cut anywhere: in a code, between CR and LF,
// before a Ctrl-Z. Every cut, and one byte at a time, shows the same.
TEST_F(AtCodeParserTest, PiecesCutAnywhereShowTheSameAsTheWholeFile) {
  for (const Case& c : kCodeCases) {
    for (std::size_t cut = 0; cut <= c.file.size(); ++cut) {
      TraceSink sink;
      AtCodeParser parser(sink);
      parser.feed(c.file.substr(0, cut));
      parser.feed(c.file.substr(cut));
      parser.end();
      EXPECT_EQ(sink.trace, c.trace) << c.file << " cut at " << cut;
    }
    TraceSink sink;
    AtCodeParser parser(sink);
    for (char byte : c.file) parser.feed(std::string_view(&byte, 1));
    parser.end();
    EXPECT_EQ(sink.trace, c.trace) << c.file << " byte by byte";
  }
}

TEST_F(AtCodeParserTest, NoMoreIsWantedAfterACtrlZOrAStop) {
  TraceSink sink;
  AtCodeParser parser(sink);
  EXPECT_TRUE(parser.feed("ab@0"));
  EXPECT_FALSE(
      parser.feed("E@c\x1a"
                  "d"));
  EXPECT_FALSE(parser.feed("more"));
  EXPECT_TRUE(parser.end());
  EXPECT_EQ(sink.trace, "ab[14 on 0]c[end]");

  TraceSink stopping(/*continueAtPause=*/false);
  AtCodeParser stopped(stopping);
  EXPECT_FALSE(stopped.feed("a@PAUSE@b"));
  EXPECT_FALSE(stopped.end());
  EXPECT_EQ(stopping.trace, "a[pause][end]");
}

TEST_F(AtCodeParserTest, ControlAndHighBytesGoToTheSinkAsGlyphs) {
  const std::string file = std::string("\x00\x01\x19\x1b\x7f\xff", 6);
  EXPECT_EQ(trace(file), file + "[end]");
}

TEST_F(AtCodeParserTest, StopAtAPauseShowsNothingAfterIt) {
  TraceSink stopping(/*continueAtPause=*/false);
  EXPECT_FALSE(AtCodeParser(stopping).parse("a@PAUSE@b@CLS@"));
  EXPECT_EQ(stopping.trace, "a[pause][end]");
  TraceSink going;
  EXPECT_TRUE(AtCodeParser(going).parse("a@PAUSE@b"));
}

}  // namespace
}  // namespace quillbay
