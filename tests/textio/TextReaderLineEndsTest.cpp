// The reader's note of a file with LF line ends and no CR, which reading the
// same bytes must not change.
#include <gtest/gtest.h>

#include <string>

#include "host/Failure.h"
#include "testing/MemoryFileSystem.h"
#include "textio/TextReader.h"

namespace quillbay {
namespace {

// Nothing raises it: these reads are never stopped.
const StopFlag kNoStop;

TEST(TextReaderLineEndsTest, LfWithoutCrIsNotedOverTheDataRead) {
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
    MemoryFileSystem files;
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

}  // namespace
}  // namespace quillbay
