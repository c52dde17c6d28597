/*
 * Checks the lines the bulletin writer makes from rankings in two ways: raw, with their display
 * codes, against a list written out by hand, and as the glyphs left once AtCodeParser has read
 * those codes. For the second way, shown() joins the lines with CRLF into one file and lets
 * ShownLines gather what a caller would see. week() supplies a small window that the tests use as
 * it is or widen.
 */
#include "history/BulletinWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/Banner.h"
#include "view/AtCodeParser.h"

namespace quillbay {
namespace {

// What a caller sees of a display file: the glyphs of each line, codes read.
class ShownLines : public AtCodeSink {
 public:
  void glyph(unsigned char byte) override { lines.back() += static_cast<char>(byte); }
  void lineEnd() override { lines.emplace_back(); }
  // Clearing keeps the lines gathered so far, so text before a clear is still there to be
  // measured.
  void clear() override {}
  void colour(Colour) override { ++colours; }
  // The board name counts as five columns in the width check.
  void boardName() override { lines.back() += "BOARD"; }
  bool pause() override { return true; }
  void finish() override {}
  // Starts with one empty line because glyph() and boardName() append to lines.back(), which needs
  // an element before the first lineEnd().
  std::vector<std::string> lines{""};
  int colours = 0;
};

std::vector<std::string> shown(const Rankings& rankings) {
  std::string file;
  for (const std::string& line : BulletinWriter::lines(rankings)) file += line + "\r\n";
  ShownLines sink;
  AtCodeParser(sink).parse(file);
  return sink.lines;
}

// The figures agree with each other: 3 + 2 downloads make 5, two names make distinct 2, and 12-29
// to 01-04 is seven days with both ends counted.
RankWindow week() {
  RankWindow window;
  window.days = 7;
  window.from = "2026-12-29";
  window.to = "2027-01-04";
  window.nights = 2;
  window.downloads = 5;
  window.distinct = 2;
  window.top = {{1, "GAMES.ZIP", 3}, {2, "NEWS.TXT", 2}};
  return window;
}

TEST(BulletinWriterTest, OneWindowIsItsRankedTableAndFiguresInTheReportsFrames) {
  Rankings rankings;
  rankings.lastNight = "2027-01-04";
  rankings.windows = {week()};
  // A table row is as wide as this rule: 3 columns of rank, 12 of name and 9 of count make 24.
  const std::string rule(24, '\xC4');
  std::vector<std::string> expected = {
      "@CLS@ @NOSTOP@",
      "@09@" + std::string(79, '\xCD'),
      "@0E@ The most downloaded files up to 01-04-27 on: @0F@ @BBS@",
      "@09@" + std::string(79, '\xC4'),
      " ",
      " @0E@Last 7 days",
      " @0B@12-29-26 to 01-04-27",
      " @09@" + rule,
      " @0F@1. @0A@GAMES.ZIP   @0B@        3",
      " @0F@2. @0A@NEWS.TXT    @0B@        2",
      " @09@" + rule,
      " @0B@5 downloads",
      " @0B@2 files",
      " @0B@2 nights",
      " ",
      "@09@" + std::string(79, '\xC4'),
  };
  // The closing frame is taken from Banner, so this test fixes its place in the bulletin and not
  // its wording.
  for (const std::string& line : Banner::lines(Banner::kRankingsTitle)) expected.push_back(line);
  expected.emplace_back("@PAUSE@");
  EXPECT_EQ(BulletinWriter::lines(rankings), expected);
}

TEST(BulletinWriterTest, EveryLineShowsAtMost79ColumnsAndNoNameFormsACode) {
  Rankings rankings;
  rankings.lastNight = "2027-01-04";
  RankWindow wide = week();
  wide.downloads = 123456789012345;
  // The names hold text that would read as codes if written unescaped, and control bytes, which
  // must show as question marks. The twelve-digit count and the rank 1000 overflow their usual
  // columns.
  wide.top = {{1, "@0E@CLS@.ZIP", 999999999999},
              {2, "X@PAUSE@", 5},
              {1000, "@@@@@@@@@@@@", 1},
              {3, "TAB\tLF\n.Z", 1}};
  rankings.windows = {wide, week(), week(), wide, week()};
  // Ten December days and four January days give a chart of 14 bars, the last four with no
  // downloads.
  for (int day = 22; day <= 31; ++day)
    rankings.days.push_back({"2026-12-" + std::to_string(day), 7, 1});
  for (int day = 1; day <= 4; ++day)
    rankings.days.push_back({"2027-01-0" + std::to_string(day), 0, 0});
  const std::vector<std::string> lines = shown(rankings);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  for (const char* name : {"@0E@CLS@.ZIP", "X@PAUSE@", "@@@@@@@@@@@@", "TAB?LF?.Z"}) {
    EXPECT_NE(all.find(name), std::string::npos) << name;
  }
  // The pieces of the chart: full and half blocks, and a day label per bar.
  EXPECT_NE(all.find(std::string(3, '\xDB')), std::string::npos);
  // Labels stand five columns apart, so 14 bars take about 70 of the 79 columns.
  EXPECT_NE(all.find(" 22   23   24"), std::string::npos);
}

TEST(BulletinWriterTest, AnEmptyHistoryShowsTheFramesAlone) {
  const std::vector<std::string> lines = BulletinWriter::lines(Rankings());
  EXPECT_EQ(lines[2], "@0E@ The most downloaded files (no night yet) on: @0F@ @BBS@");
  EXPECT_EQ(lines.size(), 10u);
}

}  // namespace
}  // namespace quillbay
