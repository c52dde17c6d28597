// readLineView hands out most lines as views into the reader's block and falls
// back to the copied line for the rest; these cases put the line end and each
// byte with a meaning of its own on both sides of the block edge, where the two
// ways meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Failure.h"
#include "testing/MemoryFileSystem.h"
#include "textio/TextReader.h"

namespace quillbay {
namespace {

class TextReaderLineViewTest : public ::testing::Test {
 protected:
  // Every line of bytes, read with readLineView until the end test is true.
  std::vector<std::string> viewedLines(const std::string& bytes) {
    files.setFile("IN.TXT", bytes);
    TextReader reader(files);
    reader.open("IN.TXT");
    std::vector<std::string> lines;
    while (!reader.atEnd()) lines.emplace_back(reader.readLineView());
    return lines;
  }

  MemoryFileSystem files;
};

TEST_F(TextReaderLineViewTest, LinesAroundTheBlockEdgeAreThoseOfTheReadingRules) {
  struct Shape {
    const char* label;
    std::string after;  // follows a run of k ordinary bytes
    std::vector<std::string> lines;  // after the first line; "@" stands for the run
  };
  const std::string nul("\0", 1);
  const Shape shapes[] = {
      {"CR LF", "\r\nXY\r\n", {"@", "XY"}},
      {"CR, then LF in the next block", "\r\nXY", {"@", "XY"}},
      {"lone CR", "\rXY\r\n", {"@", "XY"}},
      {"CR CR LF", "\r\r\n", {"@", ""}},
      {"lone LF", "\nXY\r\n", {"@\nXY"}},
      {"LF CR", "\n\rXY\r\n", {"@\n\rXY"}},
      {"NUL", nul + "XY\r\n", {"@XY"}},
      {"TAB", "\tXY\r\n", {"@\tXY"}},
      {"Ctrl-Z after CR", "\r\x1aXY\r\n", {"@"}},
      {"Ctrl-Z after CR LF", "\r\n\x1aXY\r\n", {"@"}},
      {"no line end", "", {"@"}},
  };
  // The run starts at byte 4 or 452, so that the part of it left in the first
  // block is long or short: the reader carries the two differently.
  for (const std::size_t lead : {2, 450}) {
    const std::string first(lead, 'h');
    for (const Shape& shape : shapes) {
      for (std::size_t k = 495; k <= 512; ++k) {
        SCOPED_TRACE(std::string(shape.label) + " at byte " + std::to_string(k + 4) +
                     ", run from byte " + std::to_string(lead + 2));
        const std::string run(k + 2 - lead, 'a');
        std::vector<std::string> expected{first};
        for (std::string line : shape.lines) {
          if (line[0] == '@') line.replace(0, 1, run);
          expected.push_back(line);
        }
        EXPECT_EQ(viewedLines(first + "\r\n" + run + shape.after), expected);
      }
    }
  }
}

TEST_F(TextReaderLineViewTest, ViewsMixWithFieldReadsAndEndTests) {
  files.setFile("IN.TXT", "C:\\BBS\\DAILY\r\n001, 002\r\n\r\nlast");
  TextReader reader(files);
  reader.open("IN.TXT");
  EXPECT_EQ(reader.readLineView(), "C:\\BBS\\DAILY");
  EXPECT_EQ(reader.readField(), "001");
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLineView(), " 002");
  EXPECT_EQ(reader.readLineView(), "");
  EXPECT_FALSE(reader.atEnd());
  EXPECT_EQ(reader.readLineView(), "last");
  EXPECT_TRUE(reader.atEnd());
  EXPECT_THROW(reader.readLineView(), Failure);
}

TEST_F(TextReaderLineViewTest, LongLinesAndTheTextLimit) {
  const std::string longest(TextReader::kMaxText, 'x');
  EXPECT_EQ(viewedLines("ab\r\n" + longest + "\r\ncd\r\n"),
            (std::vector<std::string>{"ab", longest, "cd"}));
  EXPECT_THROW(viewedLines("ab\r\n" + longest + "x\r\n"), Failure);
  // No line at all: zero bytes, or a Ctrl-Z first.
  for (const std::string bytes : {"", "\x1a\r\n"}) {
    files.setFile("IN.TXT", bytes);
    TextReader reader(files);
    reader.open("IN.TXT");
    EXPECT_THROW(reader.readLineView(), Failure) << bytes.size();
  }
}

}  // namespace
}  // namespace quillbay
