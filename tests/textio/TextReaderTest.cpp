#include "textio/TextReader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Failure.h"
#include "testing/MemoryFileSystem.h"
#include "textio/Fingerprint.h"

namespace quillbay {
namespace {

// Nothing raises it: these reads are never stopped.
StopFlag kNoStop;

// The record of a read of a whole block.
const std::string kFirstRead = "read " + std::to_string(TextReader::kBlock);

// One step of a script run against a reader: a line read, a field read or an
// end test, with its expected answer; an empty `text` optional means the read
// must fail.
struct Step {
  char op;  // 'L' line, 'F' field, 'E' end test
  std::optional<std::string> text;
  bool end = false;
};

Step line(std::string text) { return {'L', std::move(text)}; }
Step field(std::string text) { return {'F', std::move(text)}; }
Step lineFails() { return {'L', std::nullopt}; }
Step fieldFails() { return {'F', std::nullopt}; }
Step atEnd(bool end) { return {'E', std::nullopt, end}; }

struct Script {
  const char* label;
  std::string bytes;
  std::vector<Step> steps;
};

class TextReaderTest : public ::testing::Test {
 protected:
  void run(const Script& script) {
    SCOPED_TRACE(script.label);
    files.setFile("IN.TXT", script.bytes);
    TextReader reader(files, kNoStop);
    reader.open("IN.TXT");
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
      const Step& step = script.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      if (step.op == 'E') {
        EXPECT_EQ(reader.atEnd(), step.end);
      } else if (!step.text) {
        EXPECT_THROW(step.op == 'L' ? (void)reader.readLine() : (void)reader.readField(), Failure);
      } else {
        const std::string got =
            step.op == 'L' ? std::string(reader.readLine()) : reader.readField();
        EXPECT_EQ(got, *step.text);
      }
    }
    reader.close();
  }

  MemoryFileSystem files;
};

const std::string kNul("\0", 1);

TEST_F(TextReaderTest, LineReads) {
  const Script scripts[] = {
      {"CR LF ends lines", "AB\r\nXY\r\n", {line("AB"), atEnd(false), line("XY"), atEnd(true)}},
      {"last line unterminated", "AB\r\nXY", {line("AB"), line("XY"), atEnd(true)}},
      {"last line ends in a lone CR", "AB\r", {line("AB"), atEnd(true)}},
      {"lone LF is part of the line", "AB\nXY\r\n", {line("AB\nXY"), atEnd(true)}},
      {"CR after LF is part of the line", "AB\n\rXY\r\n", {line("AB\n\rXY"), atEnd(true)}},
      {"CR after LF CR ends the line", "A\n\r\rB", {line("A\n\r"), line("B"), atEnd(true)}},
      {"CR after LFs", "A\n\n\rB\r\nC", {line("A\n\n\rB"), line("C")}},
      {"NUL between LF and CR", "A\n" + kNul + "\rB", {line("A\n"), line("B")}},
      {"lone CR", "AB\rXY\r\n", {line("AB"), line("XY"), atEnd(true)}},
      {"empty last line", "AB\r\r\n", {line("AB"), atEnd(false), line(""), atEnd(true)}},
      {"file ends in an empty line",
       "AB\r\n\r\n",
       {line("AB"), atEnd(false), line(""), atEnd(true)}},
      {"Ctrl-Z after a line",
       "AB\r\n\x1aXY",
       {line("AB"), atEnd(true), lineFails(), fieldFails(), atEnd(true)}},
      {"Ctrl-Z inside a line",
       "AB\x1a"
       "CD\r\n",
       {line("AB"), atEnd(true)}},
      {"empty file, line", "", {lineFails(), atEnd(true)}},
      {"empty file, field", "", {fieldFails()}},
      {"Ctrl-Z first, line",
       "\x1a"
       "AB",
       {lineFails()}},
      {"Ctrl-Z first, then a line end", "\x1a\r\n", {lineFails()}},
      {"Ctrl-Z first, field",
       "\x1a"
       "AB",
       {fieldFails()}},
      {"NUL dropped", "A" + kNul + "B\r\n", {line("AB")}},
      {"nothing trimmed", "  AB  \r\n", {line("  AB  ")}},
      {"tabs kept", "\tA\t\r\n", {line("\tA\t")}},
      {"end test consumes nothing", "AB", {atEnd(false), atEnd(false), line("AB"), atEnd(true)}},
      {"after the end every read fails",
       "AB",
       {line("AB"), lineFails(), fieldFails(), atEnd(true)}},
      {"bytes 128-255 are ordinary", "\xdb\xb3\xff\r\n", {line("\xdb\xb3\xff")}},
  };
  for (const Script& script : scripts) run(script);
}

TEST_F(TextReaderTest, FieldReads) {
  const Script scripts[] = {
      {"blanks cut around a field", "  AB  \r\n", {field("AB"), atEnd(true)}},
      {"comma then line end", "AB,XY\r\n", {field("AB"), field("XY"), atEnd(true)}},
      {"comma before the line end", "AB,\r\n", {field("AB"), field(""), atEnd(true)}},
      {"empty line", "\r\nAB\r\n", {field(""), field("AB")}},
      {"quoted", "\" A,B\"\r\n", {field(" A,B"), atEnd(true)}},
      {"quoted holds CR and LF", "\"A\r\nB\",C", {field("A\r\nB"), field("C")}},
      {"quoted then blanks and a byte",
       "\"AB\"  X,Y",
       {field("AB"), field("X"), field("Y"), atEnd(true)}},
      {"quoted then CR and a byte", "\"AB\"\rX", {field("AB"), field("X")}},
      {"quoted to the end of data", "\"AB", {field("AB"), atEnd(true)}},
      {"NUL dropped in quotes", "\"A" + kNul + "B\"", {field("AB")}},
      {"leading TAB cut, trailing TAB kept", "\tA\t\r\n", {field("A\t")}},
      {"trailing blanks cut after a TAB", "A\t  ,B", {field("A\t"), field("B")}},
      {"LF dropped", "A\nB,C", {field("AB"), field("C")}},
      {"CR after LF dropped", "A\n\rB\r\nC", {field("AB"), field("C"), atEnd(true)}},
      {"NUL dropped", "A" + kNul + "B", {field("AB")}},
      {"quote after trimming", "\t\"AB\" CD,X", {field("AB"), field("X")}},
      {"unclosed quote after trimming", "\t\"AB ,X", {field("AB "), field("X")}},
      {"quote inside a value", "A\"B\"C", {field("A\"B\"C")}},
      {"blank line", "  \r\n", {field(""), atEnd(true)}},
      {"blanks then the end", "  ", {fieldFails()}},
      {"Ctrl-Z ends a field", "AB\x1a,CD", {field("AB"), atEnd(true)}},
      {"line then fields",
       "\\BBS\\DAILYDL\r\n001,002\r\n003\r\n",
       {line("\\BBS\\DAILYDL"), field("001"), field("002"), atEnd(false), field("003"),
        atEnd(true)}},
      {"lines, fields and end tests mixed",
       "C:\\BBS\\DAILY\r\n001, 002\r\n\r\nlast",
       {line("C:\\BBS\\DAILY"), field("001"), atEnd(false), line(" 002"), line(""), atEnd(false),
        line("last"), atEnd(true), lineFails()}},
  };
  for (const Script& script : scripts) run(script);
}

TEST_F(TextReaderTest, BlockBoundaries) {
  // Two long lines lead up to the end of the first block: `head` ends just
  // before its last byte.
  const std::string lead = std::string(30000, 'p') + "\r\n" + std::string(30000, 'q') + "\r\n";
  const std::string head(TextReader::kBlock - 1 - lead.size(), 'a');
  const std::string longest(TextReader::kMaxText, 'z');
  const Script scripts[] = {
      {"CR last, LF first", head + "\r\nXY", {line(head), line("XY"), atEnd(true)}},
      {"CR last, a byte first", head + "\rX\r\n", {line(head), line("X"), atEnd(true)}},
      {"LF last, CR first", head + "\n\rB\r\n", {line(head + "\n\rB"), atEnd(true)}},
      {"Ctrl-Z last",
       head + "\x1a"
              "more\r\n",
       {line(head), atEnd(true), lineFails()}},
      {"Ctrl-Z first",
       head + "b\x1a"
              "more",
       {line(head + "b"), atEnd(true)}},
      {"field ends last", head + ",X", {field(head), field("X"), atEnd(true)}},
      {"NUL last", head + kNul + "B\r\n", {line(head + "B"), atEnd(true)}},
      {"longest line over two blocks",
       head + "\r\n" + longest + "\r\nQ",
       {line(head), line(longest), line("Q")}},
  };
  for (const Script& script : scripts) {
    Script led{script.label,
               lead + script.bytes,
               {line(std::string(30000, 'p')), line(std::string(30000, 'q'))}};
    led.steps.insert(led.steps.end(), script.steps.begin(), script.steps.end());
    run(led);
  }
}

// Each byte with a meaning of its own, and each line end, put at every offset
// around the edges of the 8-byte words a search reads, of the map's 64-byte
// pieces and of the reader's block, after a first line of 2 or 450 bytes (and,
// near the block's end, two long lines) and a run of ordinary bytes: where a
// search could overshoot or stop short, and where a line stops being viewed in
// the block and is built across two.
TEST_F(TextReaderTest, SpecialBytesAtEveryOffsetAroundWordAndBlockEdges) {
  struct Shape {
    const char* label;
    std::string after;               // follows the run
    std::string lineTail;            // what the run's line holds after the run
    std::vector<std::string> lines;  // the lines after the run's line
  };
  const Shape shapes[] = {
      {"CR LF", "\r\nXY\r\n", "", {"XY"}},
      {"CR LF, last line unterminated", "\r\nXY", "", {"XY"}},
      {"lone CR", "\rXY\r\n", "", {"XY"}},
      {"lone CR, last line unterminated", "\rXY", "", {"XY"}},
      {"CR CR LF", "\r\r\n", "", {""}},
      {"lone LF", "\nXY\r\n", "\nXY", {}},
      {"LF CR", "\n\rXY\r\n", "\n\rXY", {}},
      {"NUL", kNul + "XY\r\n", "XY", {}},
      {"TAB", "\tXY\r\n", "\tXY", {}},
      {"TAB, unterminated", "\tXY", "\tXY", {}},
      {"Ctrl-Z", "\x1aXY\r\n", "", {}},
      {"Ctrl-Z after CR", "\r\x1aXY\r\n", "", {}},
      {"Ctrl-Z after CR LF", "\r\n\x1aXY\r\n", "", {}},
      {"no line end", "", "", {}},
  };
  // Where the first byte of `after` lands, counted from 0.
  std::vector<std::size_t> offsets;
  for (std::size_t at = 5; at <= 140; ++at) offsets.push_back(at);
  for (std::size_t at = 505; at <= 520; ++at) offsets.push_back(at);
  for (std::size_t at = TextReader::kBlock - 18; at <= TextReader::kBlock + 18; ++at)
    offsets.push_back(at);
  // Near the block's end two long lines come between the first line and the run.
  const std::string filler(30000, 'f');

  for (const std::size_t lead : {2, 450}) {
    const std::string first(lead, 'h');
    for (const std::size_t at : offsets) {
      if (at < lead + 3) continue;
      const bool filled = at > TextReader::kMaxText;
      const std::string fill = filled ? filler + "\r\n" + filler + "\r\n" : "";
      const std::string run(at - lead - 2 - fill.size(), 'a');
      for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::string(shape.label) + " at byte " + std::to_string(at) +
                     " after a first line of " + std::to_string(lead));
        files.setFile("IN.TXT", first + "\r\n" + fill + run + shape.after);
        TextReader reader(files, kNoStop);
        reader.open("IN.TXT");
        EXPECT_EQ(reader.readLine(), first);
        if (filled) {
          EXPECT_EQ(reader.readLine(), filler);
          EXPECT_EQ(reader.readLine(), filler);
        }
        EXPECT_EQ(reader.readLine(), run + shape.lineTail);
        for (const std::string& expected : shape.lines) EXPECT_EQ(reader.readLine(), expected);
        EXPECT_TRUE(reader.atEnd());
      }
    }
  }
}

TEST_F(TextReaderTest, ReadsTheFileInWholeBlocks) {
  std::string bytes;
  while (bytes.size() < TextReader::kBlock + 1000) bytes += std::string(98, 'x') + "\r\n";
  files.setFile("IN.TXT", bytes);
  TextReader reader(files, kNoStop);
  reader.open("IN.TXT");
  while (!reader.atEnd()) EXPECT_EQ(reader.readLine().size(), 98u);
  EXPECT_EQ(files.record(),
            (std::vector<std::string>{"openRead C:\\board\\IN.TXT", kFirstRead,
                                      "read " + std::to_string(bytes.size() - TextReader::kBlock),
                                      "read 0"}));
}

// A stop asked for in a megabyte of NUL bytes, where no line ends, is noticed at
// the next block the reader takes, not after the run of dropped bytes.
TEST_F(TextReaderTest, AStopEndsARunOfDroppedBytesAtTheNextBlock) {
  files.setFile("IN.TXT", "A\r\n" + std::string(1 << 20, '\0') + "B\r\n");
  StopFlag stop;
  TextReader reader(files, stop);
  reader.open("IN.TXT");
  EXPECT_EQ(reader.readLine(), "A");
  stop.raise(SIGTERM);
  try {
    (void)reader.readLine();
    ADD_FAILURE() << "the line was read to its end";
  } catch (const Interrupted& stopped) {
    EXPECT_EQ(stopped.signal(), SIGTERM);
  }
  EXPECT_EQ(files.record(), (std::vector<std::string>{"openRead C:\\board\\IN.TXT", kFirstRead}));
}

TEST_F(TextReaderTest, TextLimit) {
  const std::size_t max = TextReader::kMaxText;
  const Script scripts[] = {
      {"longest line", std::string(max, 'x') + "\r\nA", {line(std::string(max, 'x')), line("A")}},
      {"longest line between short ones",
       "ab\r\n" + std::string(max, 'x') + "\r\ncd\r\n",
       {line("ab"), line(std::string(max, 'x')), line("cd"), atEnd(true)}},
      {"line one byte too long after a short one",
       "ab\r\n" + std::string(max + 1, 'x') + "\r\n",
       {line("ab"), lineFails()}},
      {"line one byte too long", std::string(max + 1, 'x'), {lineFails()}},
      {"dropped NULs do not count",
       std::string(max, 'x') + kNul + kNul,
       {line(std::string(max, 'x'))}},
      {"longest field", std::string(max, 'x') + ",A", {field(std::string(max, 'x')), field("A")}},
      {"field one byte too long", std::string(max + 1, 'x'), {fieldFails()}},
      {"quoted field too long", "\"" + std::string(max + 1, 'x') + "\"", {fieldFails()}},
  };
  for (const Script& script : scripts) run(script);
}

TEST_F(TextReaderTest, OverlongLineFailsWithoutGrowingTheLine) {
  const std::string longest(TextReader::kMaxText, 'x');
  files.setFile("IN.TXT", longest + "\r\n" + std::string(100000, 'x') + "\r\n");
  TextReader reader(files, kNoStop);
  reader.open("IN.TXT");
  // The longest line runs over many blocks, so it is built in the reader's text.
  const char* storage = reader.readLine().data();
  try {
    reader.readLine();
    FAIL() << "an overlong line was accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.operation(), "read IN.TXT");
  }
  EXPECT_TRUE(reader.isOpen());
  // The text was neither grown nor moved: the longest line fits it again.
  reader.open("IN.TXT");
  const std::string_view again = reader.readLine();
  EXPECT_EQ(again.data(), storage);
  EXPECT_EQ(again, longest);
}

TEST_F(TextReaderTest, LinesAreViewedInTheBlockOrBuiltInOneReusedText) {
  // "one", "two" and two long lines lie whole in the first block; the third
  // line runs into the second block, the fourth has a NUL dropped, two more long
  // lines lie in the second block and the fifth runs into the third.
  const std::string filler = std::string(30000, 'f') + "\r\n";
  const std::string third(6000, 'c');
  const std::string fifth(6000, 'e');
  files.setFile("IN.TXT", "one\r\ntwo\r\n" + filler + filler + third + "\r\nf" + kNul + "our\r\n" +
                              filler + filler + fifth + "\r\n");
  TextReader reader(files, kNoStop);
  reader.open("IN.TXT");
  const std::string_view first = reader.readLine();
  const std::string_view second = reader.readLine();
  EXPECT_EQ(second, "two");
  EXPECT_EQ(second.data(), first.data() + 5);
  EXPECT_EQ(reader.readLine().data(), first.data() + 10);
  reader.readLine();
  const std::string_view built = reader.readLine();
  EXPECT_EQ(built, third);
  const char* text = built.data();
  const std::string_view fourth = reader.readLine();
  EXPECT_EQ(fourth, "four");
  EXPECT_EQ(fourth.data(), text);
  reader.readLine();
  reader.readLine();
  const std::string_view last = reader.readLine();
  EXPECT_EQ(last, fifth);
  EXPECT_EQ(last.data(), text);
  EXPECT_TRUE(reader.atEnd());
}

TEST_F(TextReaderTest, OpenGoesThroughTheNameRules) {
  files.setFile("ACTIVITY.001", "X\r\n");
  TextReader reader(files, kNoStop);
  reader.open("activity.0012");
  EXPECT_EQ(reader.readLine(), "X");
  reader.close();

  EXPECT_THROW(reader.open("DAILYDLXX.BBS"), Failure);
  EXPECT_THROW(reader.open("MISSING.TXT"), Failure);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(files.record(), (std::vector<std::string>{"openRead C:\\board\\ACTIVITY.001", "read 3",
                                                      "close", "openRead C:\\board\\MISSING.TXT"}));
}

TEST_F(TextReaderTest, EndOfDataNamesTheFile) {
  files.setFile("EMPTY", "");
  TextReader reader(files, kNoStop);
  reader.open("EMPTY");
  try {
    reader.readField();
    FAIL() << "a field was read from an empty file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.operation(), "read EMPTY");
    EXPECT_EQ(failure.reason(), "end of data");
  }
}

TEST_F(TextReaderTest, CloseAndReopen) {
  files.setFile("A", "one");
  TextReader reader(files, kNoStop);
  reader.close();  // nothing open: nothing happens
  reader.open("A");
  EXPECT_EQ(reader.readLine(), "one");
  EXPECT_TRUE(reader.atEnd());
  reader.open("A");  // a fresh start: empty buffer, end flag clear
  EXPECT_EQ(files.openFiles(), 1);
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLine(), "one");
  reader.close();
  reader.close();
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(files.openFiles(), 0);
  EXPECT_EQ(files.file("A"), "one");
}

// The note of a file with LF line ends and no CR, which reading the same bytes
// must not change.
TEST_F(TextReaderTest, LfWithoutCrIsNotedOverTheDataRead) {
  const std::string longLine(700, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    bool lfWithoutCr;
  } cases[] = {
      {"Unix lines", "AB\nXY\n", true},
      {"DOS lines", "AB\r\nXY\r\n", false},
      {"no line end at all", "ABXY", false},
      {"lone LF among DOS lines", "AB\nXY\r\n", false},
      {"CR only", "AB\rXY\r", false},
      {"CR behind the Ctrl-Z is no data", "AB\nXY\n\x1a\r\n", true},
      {"CR in the second block", longLine + "\n" + "XY\r\n", false},
      {"LF in the second block", longLine + "\n" + "XY\n", true},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.setFile("IN.TXT", c.bytes);
    TextReader reader(files, kNoStop);
    reader.open("IN.TXT");
    try {
      while (!reader.atEnd()) reader.readLine();
    } catch (const Failure&) {
      // A Unix file's one long line may outgrow the text limit; the note holds.
    }
    reader.close();
    EXPECT_EQ(reader.lfWithoutCr(), c.lfWithoutCr) << "kept after close";
    files.setFile("DOS.TXT", "AB\r\n");
    reader.open("DOS.TXT");
    EXPECT_FALSE(reader.lfWithoutCr()) << "cleared by open";
  }
}

// Reading from a byte offset up to a limit: each line with the offset after it,
// and whether the end of the file ended it; then the offset where the data ended.
TEST_F(TextReaderTest, ReadsFromAnOffsetUpToALimitAndTellsWhereEachLineEnded) {
  const std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  const std::string longLine(600, 'x');
  struct Case {
    const char* label;
    std::string bytes;
    std::uint64_t from;
    std::uint64_t limit;
    std::vector<std::string> lines;  // "text@offset", "+" when ended by the end of the file
    std::uint64_t end;
  };
  const Case cases[] = {
      {"whole file", "AB\r\nCD\r\n", 0, kNone, {"AB@4", "CD@8"}, 8},
      {"from a line start", "AB\r\nCD\r\n", 4, kNone, {"CD@8"}, 8},
      {"from the end", "AB\r\nCD\r\n", 8, kNone, {}, 8},
      {"an LF after a CR at the start belongs to the line end",
       "AB\r\nCD\r\n",
       3,
       kNone,
       {"CD@8"},
       8},
      {"only that LF", "AB\r\n", 3, kNone, {}, 4},
      {"a start after another byte keeps its LF", "AB\nCD\r\n", 3, kNone, {"CD@7"}, 7},
      {"an LF at the start after no CR", "A\n\nCD\r\n", 2, kNone, {"\nCD@7"}, 7},
      {"last line without a line end", "AB\r\nCD", 0, kNone, {"AB@4", "CD@6+"}, 6},
      {"last line ended by a CR alone", "AB\r\nCD\r", 0, kNone, {"AB@4", "CD@7"}, 7},
      {"last line ended by an LF alone", "AB\r\nCD\n", 0, kNone, {"AB@4", "CD\n@7+"}, 7},
      {"last line ended by a Ctrl-Z", "AB\r\nCD\x1aXY\r\n", 0, kNone, {"AB@4", "CD@6"}, 6},
      {"from a Ctrl-Z", "AB\r\n\x1a", 4, kNone, {}, 4},
      {"a NUL at the end is an unended empty line",
       std::string("AB\r\n") + kNul,
       0,
       kNone,
       {"AB@4", "@5+"},
       5},
      {"limit at a line start", "AB\r\nCD\r\nEF\r\n", 0, 4, {"AB@4"}, 4},
      {"from and limit", "AB\r\nCD\r\nEF\r\n", 4, 8, {"CD@8"}, 8},
      {"a long line over blocks, from an offset",
       "AB\r\n" + longLine + "\r\nC",
       4,
       kNone,
       {longLine + "@606", "C@607+"},
       607},
      {"a start beyond the first block", longLine + "\r\nCD\r\n", 602, kNone, {"CD@606"}, 606},
      {"the LF of a CR beyond the first block",
       longLine + "\r\nCD\r\n",
       601,
       kNone,
       {"CD@606"},
       606},
      {"a start after a lone CR", "AB\rCD\r\n", 3, kNone, {"CD@7"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    files.setFile("IN.TXT", c.bytes);
    TextReader reader(files, kNoStop);
    reader.open("IN.TXT", c.from, c.limit);
    std::vector<std::string> lines;
    while (!reader.atEnd()) {
      std::string line(reader.readLine());
      lines.push_back(line + "@" + std::to_string(reader.offset()) +
                      (reader.lastLineUnended() ? "+" : ""));
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.offset(), c.end);
  }
}

TEST_F(TextReaderTest, FingerprintOfAPieceLeavesTheNextReadAsItWas) {
  const std::string longLine(700, 'x');
  files.setFile("IN.TXT", "AB\r\n" + longLine + "\r\nCD\r\n");
  TextReader reader(files, kNoStop);
  reader.open("IN.TXT");
  EXPECT_EQ(reader.readLine(), "AB");
  Fingerprint whole;
  whole.add("AB\r\n" + longLine);
  EXPECT_EQ(reader.fingerprint(0, 704), whole.value());
  Fingerprint none;
  EXPECT_EQ(reader.fingerprint(3, 3), none.value());
  EXPECT_EQ(reader.readLine(), longLine);
  EXPECT_EQ(reader.readLine(), "CD");
  EXPECT_TRUE(reader.atEnd());
  // Known values of the fold: the empty text and "a".
  EXPECT_EQ(Fingerprint::hex(none.value()), "cbf29ce484222325");
  Fingerprint a;
  a.add("a");
  EXPECT_EQ(Fingerprint::hex(a.value()), "af63dc4c8601ec8c");
}

}  // namespace
}  // namespace quillbay
