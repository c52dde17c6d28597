// The line reader skips over runs of ordinary bytes a word of the block at a
// time; these cases put each byte with a meaning of its own at every offset
// around the word and block edges, where a skip could overshoot or stop short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/MemoryFileSystem.h"
#include "textio/TextReader.h"

namespace quillbay {
namespace {

struct Shape {
  const char* label;
  std::string after;                // bytes after the run of k ordinary bytes
  std::vector<std::string> lines;   // lines after the first, which is the run + lineTail
  std::string lineTail;             // what the first line holds after the run
};

class TextReaderSpecialMapTest : public ::testing::Test {
 protected:
  MemoryFileSystem files;
};

TEST_F(TextReaderSpecialMapTest, SpecialBytesAtEveryOffsetAroundWordAndBlockEdges) {
  const std::string nul("\0", 1);
  const Shape shapes[] = {
      {"CR LF", "\r\nXY\r\n", {"XY"}, ""},
      {"lone CR", "\rXY", {"XY"}, ""},
      {"lone LF", "\nXY\r\n", {}, "\nXY"},
      {"LF CR", "\n\rXY\r\n", {}, "\n\rXY"},
      {"NUL", nul + "XY\r\n", {}, "XY"},
      {"Ctrl-Z", "\x1aXY\r\n", {}, ""},
      {"TAB is ordinary", "\tXY", {}, "\tXY"},
      {"no line end", "", {}, ""},
  };
  std::vector<std::size_t> offsets;
  for (std::size_t k = 1; k <= 140; ++k) offsets.push_back(k);
  for (std::size_t k = 500; k <= 530; ++k) offsets.push_back(k);
  for (std::size_t k = 1020; k <= 1030; ++k) offsets.push_back(k);

  for (const Shape& shape : shapes) {
    for (std::size_t k : offsets) {
      SCOPED_TRACE(std::string(shape.label) + " after " + std::to_string(k) + " bytes");
      // A short first line shifts the run off the block's start as well.
      const std::string run(k, 'a');
      files.setFile("IN.TXT", "hi\r\n" + run + shape.after);
      TextReader reader(files);
      reader.open("IN.TXT");
      EXPECT_EQ(reader.readLine(), "hi");
      EXPECT_EQ(reader.readLine(), run + shape.lineTail);
      for (const std::string& line : shape.lines) EXPECT_EQ(reader.readLine(), line);
      EXPECT_TRUE(reader.atEnd());
    }
  }
}

}  // namespace
}  // namespace quillbay
