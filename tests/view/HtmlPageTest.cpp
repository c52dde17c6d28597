/*
 * Runs small display files through the parser into an HTML page and compares the bytes that reach
 * a recording sink. One helper returns the whole page, and a second cuts off the head and the
 * closing tags so that a case need only state its screens. The whole page is checked against a
 * stored fixture; the shorter cases cover screen breaks, colour spans and escaping.
 */
#include "view/HtmlPage.h"

#include <gtest/gtest.h>

#include "ViewFixture.h"
#include "testing/RecordingTerminalSink.h"
#include "view/AtCodeParser.h"

namespace quillbay {
namespace {

class HtmlPageTest : public ::testing::Test {
 protected:
  static std::string page(std::string_view file, std::string_view title = "T",
                          std::string_view board = "the board") {
    RecordingTerminalSink out;
    HtmlPage html(out, title, board);
    AtCodeParser(html).parse(file);
    return out.bytes();
  }
  // What stands between the head and the end of the page.
  static std::string body(std::string_view file) {
    const std::string whole = page(file);
    const std::string open = "<body>\n";
    const std::size_t from = whole.find(open) + open.size();
    const std::string close = "</body>\n</html>\n";
    EXPECT_TRUE(whole.ends_with(close));
    // The count leaves out the head before `from` as well as the closing tags. For an empty file
    // this leaves just an opened and closed pre element.
    return whole.substr(from, whole.size() - close.size() - from);
  }
};

TEST_F(HtmlPageTest, HandMadeFileWithEveryCode) {
  EXPECT_EQ(page(readViewFixture("allcodes.bbs"), "R&D <Board>", "R&D <Board>"),
            readViewFixture("allcodes.html"));
}

TEST_F(HtmlPageTest, ScreensSpansAndEscapes) {
  const std::string open = "<pre class=\"screen\">\n";
  struct Case {
    std::string_view file;
    std::string body;
  } cases[] = {
      {"", open + "</pre>\n"},
      // A clear with nothing shown starts no new screen; colours survive it.
      {"@0A@@CLS@x", open + "<span class=\"f10 b0\">x</span></pre>\n"},
      {"a@CLS@@CLS@b", open + "a</pre>\n" + open + "b</pre>\n"},
      // Consecutive codes open one span, for the text that follows.
      {"@01@@0E@<&>", open + "<span class=\"f14 b0\">&lt;&amp;&gt;</span></pre>\n"},
      {"x@PAUSE@@NOSTOP@y", open + "xy</pre>\n"},
      {"\r\n", open + "\n</pre>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(body(c.file), c.body) << c.file;
}

TEST_F(HtmlPageTest, TitleAndBoardNameCannotInjectMarkup) {
  const std::string shown = page("@BBS@", "</title><script>", "<b>\"&\x01");
  EXPECT_NE(shown.find("<title>&lt;/title&gt;&lt;script&gt;</title>"), std::string::npos);
  // The 0x01 byte comes out as U+263A, so the board name passes through the glyph mapping as well
  // as the escaping.
  EXPECT_NE(shown.find("&lt;b&gt;&quot;&amp;\u263a</pre>"), std::string::npos);
  EXPECT_EQ(shown.find("<script>"), std::string::npos);
}

}  // namespace
}  // namespace quillbay
