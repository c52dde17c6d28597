/*
 * Tests of ReportWriter that compare the bytes of a report, and the spinner ticks made on the way,
 * with texts put together here by hand. The helper functions give the fixed parts, and a test puts
 * the rows of names it expects between them. The usual path is open, then add for the names, then
 * finishAndRead, which ends the text, commits the file and reads it back. Some tests stop earlier
 * to see what the slots or the file hold by then.
 */
#include "report/ReportWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportRig.h"
#include "host/Version.h"
#include "report/Banner.h"

namespace quillbay {
namespace {

const std::string kCrLf = "\r\n";

// The fill after a name in its zone of 14 bytes: GAMES.ZIP has 9 bytes and so is followed by
// blanks(5).
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The header on 7 March 1992: 253 bytes.
std::string header() {
  return "@CLS@ @NOSTOP@" + kCrLf +                                                 //
         "@09@" + std::string(79, '\xCD') + kCrLf +                                 //
         "@0E@ These files were downloaded on 03-07-92 from: @0F@ @BBS@" + kCrLf +  //
         "@09@" + std::string(79, '\xC4') + "@0A@" + kCrLf;
}

std::string noDownloadBlock() {
  std::string block;
  for (int i = 0; i < 4; ++i) block += " " + kCrLf;
  block += "            NO DOWNLOADS YET TODAY!" + kCrLf;
  for (int i = 0; i < 4; ++i) block += " " + kCrLf;
  return block;
}

// The footer's total line with the number item's text (blank, digits, blank)
// and the start time.
std::string totalLine(const std::string& number, const std::string& time12) {
  return " @0B@A total of@0C@" + number + "@0B@files have been downloaded as of " + time12 + kCrLf;
}

std::string footer(const std::string& number, const std::string& time12 = "3:45pm") {
  // The frame's lines show 79 columns once the four-byte @..@ codes are taken out: here 1 + 77 +
  // 1, in frameFoot 1 + 22 + 1 + 31 + 1 + 22 + 1.
  const std::string frameTop = "@09@\xD5" + std::string(77, '\xCD') + "\xB8" + kCrLf;
  // QUILLBAY_VERSION has to be a string literal, since it is joined to the literals beside it. Its
  // length and that of kOwnerNotice go into the 93 bytes that FixedLinesHaveTheirLengths expects.
  const std::string banner = "@09@\xB3@4F@ BBS DAILY DOWNLOAD REPORT   [QUILLBAY v" QUILLBAY_VERSION
                             "]  " +
                             std::string(Banner::kOwnerNotice) + " @09@\xB3" + kCrLf;
  const std::string frameFoot = "\xD4" + std::string(22, '\xCD') +
                                "\xB5@0D@ A Free Wildcat! SysOp Utility @09@\xC6" +
                                std::string(22, '\xCD') + "\xBE@07@" + kCrLf;
  return "@09@" + std::string(79, '\xC4') + kCrLf + totalLine(number, time12) + frameTop + banner +
         frameFoot + "@PAUSE@" + kCrLf;
}

// Protected inheritance lets the classes that TEST_F derives use the rig's members by their bare
// names. GoogleTest builds a new object for each test, so files, clock and ticks start afresh.
class ReportWriterTest : public ::testing::Test, protected ReportRig {
 protected:
  // What the run does for each entry: hand the name over, then count it.
  void add(const std::string& name) {
    report.addName(name);
    ++total;
  }

  // Zeroes the total because a test may open several reports one after another on the same rig.
  void open() {
    total = 0;
    report.open(reportBase);
  }

  std::string finishAndRead() {
    report.finish(total, time12);
    // Has to come before the read: until the commit, the name still gives the earlier report, if
    // there was one.
    report.file().commit();
    return files.file("DAILYDL.BBS");
  }

  // Nothing sets this count back between reports, so a test that writes several subtracts the
  // count it had before.
  int ticks() const { return display.ticks(15); }

  std::uint64_t total = 0;
  unsigned char spinnerGlyph() const { return screen.cell(15, 66).glyph; }
};

// Tests the expected texts themselves, not the writer. The header's 253 bytes are 16 + 85 + 63 +
// 89, line ends included.
TEST_F(ReportWriterTest, FixedLinesHaveTheirLengths) {
  EXPECT_EQ(header().size(), 253u);
  EXPECT_EQ(totalLine(" 7 ", "3:45pm").size(), 65u + 2);
  // The six footer lines (rule, total, frame top, banner, frame foot, pause)
  // with their line ends, for a one-digit total at a 6-byte time.
  EXPECT_EQ(footer(" 0 ").size(), 85u + 67 + 85 + 93 + 93 + 9);
}

TEST_F(ReportWriterTest, NoDownloadsReplacesAnOlderReportWithTheNoDownloadBlock) {
  // Longer than the new report's 746 bytes (253 + 61 + 432), so old bytes left after the new text
  // would show.
  files.setFile("DAILYDL.BBS", std::string(5000, 'x'));
  open();
  EXPECT_EQ(ticks(), 5);  // the show and one per header line
  EXPECT_EQ(finishAndRead(), header() + noDownloadBlock() + footer(" 0 "));
  // The show, four header ticks and seven in the footer; the block has none.
  EXPECT_EQ(ticks(), 12);
  EXPECT_EQ(spinnerGlyph(), '/');
}

TEST_F(ReportWriterTest, NamesAreWrittenFiveToARowInZones) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    // A full row ends right after its fifth name, while a last, partial row is filled to four
    // zones, 56 bytes. A name of 14 bytes leaves no blank in its zone, so the next one skips a
    // zone: FOURTEEN.CHARS ends at 42 and A.ZIP starts at 56.
    std::string rows;
    // 5 for the open, 1 for each full row, 1 at the finish for the slots, 7 for the footer. The
    // finish's 1 comes even when five names have left the slots empty: 5 + 1 + 1 + 7 = 14.
    int ticks;
  } cases[] = {
      {"exactly five",
       {"FIRSTNAME.ZI", "SECONDNAM.ZI", "THIRDNAME.ZI", "FOURTHNAM.ZI", "FIFTHNAME.ZI"},
       "FIRSTNAME.ZI  SECONDNAM.ZI  THIRDNAME.ZI  FOURTHNAM.ZI  FIFTHNAME.ZI" + kCrLf,
       5 + 1 + 1 + 7},
      {"seven: a last row of 56 bytes",
       {"AAAAAAAA.ZIP", "BBBBBBBB.ZIP", "CCCCCCCC.ZIP", "DDDDDDDD.ZIP", "EEEEEEEE.ZIP",
        "FFFFFFFF.ZIP", "GGGGGGGG.ZIP"},
       "AAAAAAAA.ZIP  BBBBBBBB.ZIP  CCCCCCCC.ZIP  DDDDDDDD.ZIP  EEEEEEEE.ZIP" + kCrLf +
           "FFFFFFFF.ZIP  GGGGGGGG.ZIP  " + blanks(28) + kCrLf,
       5 + 1 + 1 + 7},
      {"13 and 14 characters: the name after 14 starts a zone further on",
       {"TWELVE.CHARS", "THIRTEEN.CHRS", "FOURTEEN.CHARS", "A.ZIP", "B.ZIP"},
       "TWELVE.CHARS  THIRTEEN.CHRS FOURTEEN.CHARS" + blanks(14) + "A.ZIP" + blanks(9) + "B.ZIP" +
           kCrLf,
       5 + 1 + 1 + 7},
      {"a recurring name is listed again, in order",
       {"GAMES.ZIP", "TOOLS.ZIP", "GAMES.ZIP"},
       "GAMES.ZIP" + blanks(5) + "TOOLS.ZIP" + blanks(5) + "GAMES.ZIP" + blanks(5) + blanks(14) +
           kCrLf,
       5 + 1 + 7},
      {"an empty name takes a slot only when slots 1 to 4 are full",
       {"", "ONE.ZIP", "", "TWO.ZIP", "THREE.ZIP", "FOUR.ZIP", "", "FIVE.ZIP"},
       "ONE.ZIP" + blanks(7) + "TWO.ZIP" + blanks(7) + "THREE.ZIP" + blanks(5) + "FOUR.ZIP" +
           blanks(6) + kCrLf + "FIVE.ZIP" + blanks(6) + blanks(14 * 3) + kCrLf,
       5 + 1 + 1 + 7},
      {"a single name", {"ONLY.ZIP"}, "ONLY.ZIP" + blanks(6) + blanks(14 * 3) + kCrLf, 5 + 1 + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int ticksBefore = ticks();
    open();
    for (const std::string& name : c.names) add(name);
    // The total counts the names handed over, empty and recurring ones too: the case with three
    // empty names shows five names but a total of 8.
    const std::string number = " " + std::to_string(c.names.size()) + " ";
    EXPECT_EQ(finishAndRead(), header() + c.rows + footer(number));
    EXPECT_EQ(ticks() - ticksBefore, c.ticks);
    for (const std::string& slot : report.nameRow()) EXPECT_EQ(slot, "");
  }
}

TEST_F(ReportWriterTest, ARowIsWrittenWhenItsFifthSlotFills) {
  open();
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}) add(name);
  EXPECT_EQ(report.nameRow()[3], "D.ZIP");
  EXPECT_EQ(ticks(), 5);
  // The fifth name completes the row, which is written at once with one tick, and the slots are
  // emptied.
  add("E.ZIP");
  EXPECT_EQ(ticks(), 6);
  for (const std::string& slot : report.nameRow()) EXPECT_EQ(slot, "");
  add("F.ZIP");
  // Committed here: the header and the full row; F.ZIP still waits.
  report.file().commit();
  EXPECT_EQ(files.file("DAILYDL.BBS"), header() + "A.ZIP" + blanks(9) + "B.ZIP" + blanks(9) +
                                           "C.ZIP" + blanks(9) + "D.ZIP" + blanks(9) + "E.ZIP" +
                                           kCrLf);
}

TEST_F(ReportWriterTest, AReportClosedUnfinishedLeavesTheEarlierOne) {
  files.setFile("DAILYDL.BBS", "earlier report");
  open();
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP", "F.ZIP"}) add(name);
  report.close();
  EXPECT_FALSE(report.isOpen());
  EXPECT_EQ(files.file("DAILYDL.BBS"), "earlier report");
  // A single name here means that the unfinished report left no temporary behind either.
  EXPECT_EQ(files.fileNames(), std::vector<std::string>{"C:\\board\\DAILYDL.BBS"});
}

// Up to seven digits are written out; from 10,000,000 on the number is rounded to seven
// significant digits, so 12345678 becomes 1.234568E+07.
TEST_F(ReportWriterTest, LargeTotalsAreWrittenInExponentForm) {
  struct Case {
    std::uint64_t total;
    const char* number;
  } cases[] = {
      {1, " 1 "},
      {9'999'999, " 9999999 "},
      {10'000'000, " 1E+07 "},
      {12'345'678, " 1.234568E+07 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    open();
    // Set without adding a name, so no row is expected; nor is the no-download block, which
    // depends on the total being 0.
    total = c.total;
    const std::string expected = header() + footer(c.number);
    EXPECT_EQ(finishAndRead(), expected);
  }
}

TEST_F(ReportWriterTest, HeaderDateIsTakenAtOpenAndFooterTimeFromTheStart) {
  // A run started at 11:59pm that writes its header after midnight.
  time12 = "11:59pm";
  clock.set({1992, 3, 8, 0, 0, 1, 0});
  open();
  const std::string written = finishAndRead();
  EXPECT_NE(written.find("downloaded on 03-08-92 from:"), std::string::npos);
  EXPECT_NE(written.find(totalLine(" 0 ", "11:59pm")), std::string::npos);
  // The one reading is the open's, for the header's date; the finish uses the time it is given.
  EXPECT_EQ(clock.readings(), 1);
}

}  // namespace
}  // namespace quillbay
