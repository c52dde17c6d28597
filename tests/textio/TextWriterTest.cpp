/*
 * Drives the text writer through an in-memory file system and compares the exact bytes, and in
 * places the exact file calls, that come out. Lists of items are replayed through one helper,
 * either as output, which takes effect at the commit, or as an append, which works on the file
 * itself and ends with a close. The later cases cover how text is held back in the buffer, the
 * size and fingerprint kept while writing, and what is left on the disk when a write, a commit or
 * an open fails.
 */
#include "textio/TextWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Failure.h"
#include "testing/FaultyFileSystem.h"
#include "testing/MemoryFileSystem.h"

namespace quillbay {
namespace {

// One item written: 'W' joined, 'Z' zone, 'L' line-ending, 'N' number.
struct Item {
  char kind;
  // Stays empty for an 'N' item, which carries its value in count.
  std::string text;
  std::uint64_t count = 0;
};

Item joined(std::string text) { return {'W', std::move(text)}; }
Item zoned(std::string text) { return {'Z', std::move(text)}; }
Item lineEnd(std::string text) { return {'L', std::move(text)}; }
Item number(std::uint64_t count) { return {'N', {}, count}; }

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The helpers are static and take the disk as a parameter, so a test can use the fixture's files
// or a disk of its own for each case.
class TextWriterTest : public ::testing::Test {
 protected:
  // Opens the file for output or append, writes the items, commits or closes
  // it and returns what the file then holds.
  static std::string written(MemoryFileSystem& disk, bool append, const std::vector<Item>& items) {
    TextWriter writer(disk);
    if (append) {
      writer.openAppend("OUT.TXT");
      writeAll(writer, items);
      // An append needs no commit: close writes out what is still buffered. The output branch must
      // commit, because a plain close would leave the earlier file in place.
      writer.close();
    } else {
      writer.openOutput("OUT.TXT");
      writeAll(writer, items);
      writer.commit();
    }
    return disk.file("OUT.TXT");
  }

  static void writeAll(TextWriter& writer, const std::vector<Item>& items) {
    for (const Item& item : items) {
      // A kind outside these four writes nothing and raises no error, so a mistyped item shows
      // only as missing bytes in the comparison.
      switch (item.kind) {
        case 'W':
          writer.write(item.text);
          break;
        case 'Z':
          writer.writeZoned(item.text);
          break;
        case 'L':
          writer.writeLine(item.text);
          break;
        case 'N':
          writer.writeNumber(item.count);
          break;
      }
    }
  }

  MemoryFileSystem files;
};

// Zones are 14 columns wide, and a zoned item is padded to the start of the next one. An item that
// ends exactly on a zone start gets a whole zone of blanks, so 13 characters are followed by 1
// blank but 14 by 14.
TEST_F(TextWriterTest, ItemsAndZones) {
  const std::string twelve = "ABCDEFGHIJKL";
  struct Case {
    const char* label;
    std::vector<Item> items;
    // The column wraps at 256, which decides the padding of long items: 300 bytes leave column 44,
    // and 44 is 2 past the zone start at 42, so 12 blanks follow. In "A\nB\t" just the two letters
    // count, which also leaves 12. A number takes its two blanks along: " 75 " is 4 columns, so 10
    // remain.
    std::string bytes;
  } cases[] = {
      {"13 characters: 1 blank", {zoned("ABCDEFGHIJKLM")}, "ABCDEFGHIJKLM "},
      {"14 characters: 14 blanks", {zoned("ABCDEFGHIJKLMN")}, "ABCDEFGHIJKLMN" + blanks(14)},
      {"8 then 5 characters: third item at column 29",
       {zoned("ABCDEFGH"), zoned("IJKLM"), joined("X")},
       "ABCDEFGH" + blanks(6) + "IJKLM" + blanks(9) + "X"},
      {"five 12-character items",
       {zoned(twelve), zoned(twelve), zoned(twelve), zoned(twelve), zoned(twelve)},
       twelve + "  " + twelve + "  " + twelve + "  " + twelve + "  " + twelve + "  "},
      {"empty zone item at a zone start", {zoned("")}, blanks(14)},
      {"300 printable bytes: column 44, 12 blanks",
       {zoned(std::string(300, 'x'))},
       std::string(300, 'x') + blanks(12)},
      {"256 printable bytes: column 0 again",
       {zoned(std::string(256, 'x'))},
       std::string(256, 'x') + blanks(14)},
      {"CR sets the column to 0", {joined("ABC\r"), zoned("D")}, "ABC\rD" + blanks(13)},
      {"LF and TAB do not count", {joined("A\nB\t"), zoned("")}, "A\nB\t" + blanks(12)},
      {"bytes 128-255 count", {zoned("\xdb\xb3")}, "\xdb\xb3" + blanks(12)},
      {"line end", {lineEnd("ABC"), zoned("D")}, "ABC\r\nD" + blanks(13)},
      {"empty line end", {lineEnd(""), lineEnd("")}, "\r\n\r\n"},
      {"number as a joined item", {number(75), zoned("")}, " 75 " + blanks(10)},
      {"no line break at any width",
       {joined(std::string(600, 'y')), lineEnd("z")},
       std::string(600, 'y') + "z\r\n"},
      {"joined items", {joined("AB"), joined(""), joined("CD")}, "ABCD"},
  };
  // The cases can share one disk because each commit replaces the OUT.TXT of the case before.
  for (const Case& c : cases) EXPECT_EQ(written(files, false, c.items), c.bytes) << c.label;
}

// Up to seven digits are written in full. From 10000000 on the value is rounded to seven
// significant digits, trailing zeros are dropped and an exponent is added: 12345678 is
// 1.2345678E+07 and becomes 1.234568E+07. Rounding can carry into the exponent: 99999994 stays
// 9.999999E+07, while 99999995 becomes 1E+08.
TEST_F(TextWriterTest, NumberText) {
  struct Case {
    std::uint64_t count;
    const char* text;
  } cases[] = {
      {0, " 0 "},
      {7, " 7 "},
      {75, " 75 "},
      {9999999, " 9999999 "},
      {10000000, " 1E+07 "},
      {10000001, " 1E+07 "},
      {10500000, " 1.05E+07 "},
      {12345678, " 1.234568E+07 "},
      {12345674, " 1.234567E+07 "},
      {19999995, " 2E+07 "},
      {99999994, " 9.999999E+07 "},
      {99999995, " 1E+08 "},
      {123456789012, " 1.234568E+11 "},
      {UINT64_MAX, " 1.844674E+19 "},
  };
  for (const Case& c : cases) EXPECT_EQ(TextWriter::numberText(c.count), c.text) << c.count;
}

// Just the last 128 bytes are searched for a Ctrl-Z, and without one there the text goes to the
// end of the file. In the two edge cases the file has 200 bytes, so the search starts at offset
// 72: a Ctrl-Z at 72 is found, one at 71 is not.
TEST_F(TextWriterTest, AppendStartsAtTheFirstCtrlZOfTheTail) {
  struct Case {
    const char* label;
    std::optional<std::string> before;  // nullopt: no such file
    std::vector<Item> items;
    // Text written at a Ctrl-Z overwrites what follows and the file is not cut behind it. "xyz"
    // over "AB", Ctrl-Z, "DEFGHIJ" replaces the Ctrl-Z, D and E, and "FGHIJ" stays. A second
    // Ctrl-Z beyond the new text stays as well.
    std::string after;
  } cases[] = {
      {"last byte is Ctrl-Z", "ABC\x1a", {joined("XY")}, "ABCXY"},
      {"Ctrl-Z more than 128 bytes from the end",
       "A\x1a" + std::string(200, 'b'),
       {joined("XY")},
       "A\x1a" + std::string(200, 'b') + "XY"},
      {"Ctrl-Z on the first of the last 128 bytes",
       std::string(72, 'a') + "\x1a" + std::string(127, 'b'),
       {joined("XY")},
       std::string(72, 'a') + "XY" + std::string(126, 'b')},
      {"Ctrl-Z just before the last 128 bytes",
       std::string(71, 'a') + "\x1a" + std::string(128, 'b'),
       {joined("XY")},
       std::string(71, 'a') + "\x1a" + std::string(128, 'b') + "XY"},
      {"never shortened",
       "AB\x1a"
       "DEFGHIJ",
       {joined("xyz")},
       "ABxyzFGHIJ"},
      {"first of two Ctrl-Zs",
       "A\x1a"
       "B\x1a"
       "C",
       {joined("XY")},
       "AXY\x1a"
       "C"},
      {"no Ctrl-Z", "OLD\r\n", {lineEnd("NEW")}, "OLD\r\nNEW\r\n"},
      {"missing file", std::nullopt, {joined("XY")}, "XY"},
      {"empty file", "", {joined("XY")}, "XY"},
      {"column starts at 0", "ABCDE", {zoned("X")}, "ABCDEX" + blanks(13)},
      {"appended text over a block",
       "OLD\x1a",
       {joined(std::string(700, 'n'))},
       "OLD" + std::string(700, 'n')},
  };
  for (const Case& c : cases) {
    // A new disk for each case, since an append depends on what the file held before and the
    // missing-file case needs a disk without it.
    MemoryFileSystem disk;
    if (c.before) disk.setFile("OUT.TXT", *c.before);
    EXPECT_EQ(written(disk, true, c.items), c.after) << c.label;
  }
}

TEST_F(TextWriterTest, OutputReplacesTheEarlierFileOnlyWhenCommitted) {
  files.setFile("REPORT.BBS", std::string(2000, 'o'));
  TextWriter writer(files);
  // The lower-case name reaches the same file as REPORT.BBS.
  writer.openOutput("report.bbs");
  writer.write(std::string(1100, 'n'));
  EXPECT_EQ(files.file("REPORT.BBS"), std::string(2000, 'o')) << "blocks go to the new file";
  writer.close();
  EXPECT_EQ(files.file("REPORT.BBS"), std::string(2000, 'o')) << "closed without a commit";

  writer.openOutput("REPORT.BBS");
  writer.write(std::string(300, 'n'));
  writer.commit();
  EXPECT_FALSE(writer.isOpen());
  EXPECT_EQ(files.file("REPORT.BBS"), std::string(300, 'n'));

  // A commit with nothing written still replaces the file, here with an empty one.
  writer.openOutput("REPORT.BBS");
  writer.commit();
  EXPECT_EQ(files.file("REPORT.BBS"), "");
  // One name left means that neither the abandoned replacement nor the committed ones stay behind
  // as extra files.
  EXPECT_EQ(files.fileNames(), std::vector<std::string>{"C:\\board\\REPORT.BBS"});
  EXPECT_EQ(files.openFiles(), 0);
}

TEST_F(TextWriterTest, TheFileGetsTheFullBufferAndTheDueBlocksWhenAsked) {
  // Each step writes that many bytes, or (0) asks for the due blocks; the bytes
  // run through the alphabet, so that a block out of place shows.
  struct Case {
    const char* label;
    // In the last case 600 bytes give one due block and leave 88. Adding 65448 fills the buffer to
    // exactly 65536, which still waits; the one byte more sends it out whole.
    std::vector<std::size_t> steps;
    // Due blocks are whole multiples of 512, and at least one byte is always held back. With 700,
    // due, 400, due: 512 go out and 188 stay, 400 more make 588, 512 go out again and the commit
    // writes the last 76.
    std::vector<std::string> writes;  // the writes that reach the file, the commit's last
  } cases[] = {
      {"a byte past a block waits for the commit", {513}, {"write 513"}},
      {"a full buffer waits for the next byte", {65536, 1}, {"write 65536", "write 1"}},
      {"due: every block but the last 1 to 512 bytes", {1025, 0}, {"write 1024", "write 1"}},
      {"a whole last block is kept", {1024, 0}, {"write 512", "write 512"}},
      {"one block or less is not due", {512, 0, 0}, {"write 512"}},
      {"nothing buffered", {0}, {}},
      {"due blocks, more text, due again",
       {700, 0, 400, 0},
       {"write 512", "write 512", "write 76"}},
      {"a full buffer after due blocks",
       {600, 0, 65448, 1},
       {"write 512", "write 65536", "write 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryFileSystem disk;
    TextWriter writer(disk);
    writer.openOutput("OUT.TXT");
    std::string expected;
    for (std::size_t step : c.steps) {
      if (step == 0) {
        writer.writeDueBlocks();
        continue;
      }
      std::string text;
      // The letter depends on the position in the whole file, as expected grows only after the
      // step's text is built. 512 is not a multiple of 26, so a block written one place off has
      // its letters shifted by 18.
      for (std::size_t i = 0; i < step; ++i)
        text += static_cast<char>('a' + (expected.size() + i) % 26);
      writer.write(text);
      expected += text;
    }
    writer.commit();
    EXPECT_EQ(disk.file("OUT.TXT"), expected);
    std::vector<std::string> writes;
    // The record also holds other calls, such as the creation of the replacement, so just the
    // entries that begin with "write " are compared.
    for (const std::string& line : disk.record())
      if (line.rfind("write ", 0) == 0) writes.push_back(line);
    EXPECT_EQ(writes, c.writes);
  }
}

// The size and fingerprint of what was written, known before the commit and
// the same as those of the file it puts in place.
TEST_F(TextWriterTest, TellsTheSizeAndFingerprintOfWhatItWrote) {
  TextWriter writer(files);
  writer.openOutput("OUT.TXT");
  writer.write(std::string(700, 'a'));
  writer.writeLine("b");
  const std::string bytes = std::string(700, 'a') + "b\r\n";
  Fingerprint print;
  print.add(bytes);
  // 700 bytes, the "b" and its CR LF make 703: the line end counts in both the size and the
  // fingerprint.
  EXPECT_EQ(writer.bytesWritten(), bytes.size());
  EXPECT_EQ(writer.fingerprint(), print.value());
  writer.commit();
  EXPECT_EQ(files.file("OUT.TXT"), bytes);
  // The fingerprint can still be asked for after the commit; it is the next open that resets it
  // and the size.
  EXPECT_EQ(writer.fingerprint(), print.value());
  writer.close();
  writer.openOutput("OUT.TXT");
  EXPECT_EQ(writer.bytesWritten(), 0u);
  EXPECT_EQ(writer.fingerprint(), Fingerprint().value());
}

TEST_F(TextWriterTest, RefusedOutputLeavesTheEarlierFile) {
  // A full disk from the first write on, and a commit refused.
  struct Case {
    const char* label;
    int k;
    FaultyFileSystem::Mode mode;
    std::size_t bytes;
  } cases[] = {
      {"a block refused", 1, FaultyFileSystem::Mode::ShortWritesFromHereOn, 1200},
      {"the last block refused at the commit", 1, FaultyFileSystem::Mode::ShortWritesFromHereOn,
       100},
      {"the commit refused", 3, FaultyFileSystem::Mode::FailOnce, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryFileSystem disk;
    disk.setFile("OUT.TXT", "earlier");
    FaultyFileSystem faulty(disk);
    faulty.failAt(c.k, c.mode);
    TextWriter writer(faulty);
    // Opening stands outside the expected throw, so it must succeed in each case and the failure
    // has to come from the write or the commit.
    writer.openOutput("OUT.TXT");
    EXPECT_THROW(
        {
          writer.write(std::string(c.bytes, 'a'));
          writer.commit();
        },
        Failure);
    // Closing after the failure must not put the partial text in place: the earlier content stays
    // and no replacement file is left beside it.
    writer.close();
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(disk.openFiles(), 0);
    EXPECT_EQ(disk.file("OUT.TXT"), "earlier");
    EXPECT_EQ(disk.fileNames(), std::vector<std::string>{"C:\\board\\OUT.TXT"});
  }
}

TEST_F(TextWriterTest, RefusedWriteAtCloseStillReleasesTheFile) {
  // A full disk takes half of the block.
  FaultyFileSystem disk(files);
  disk.failAt(1, FaultyFileSystem::Mode::ShortWritesFromHereOn);
  TextWriter writer(disk);
  writer.openAppend("QUILLBAY.ERR");
  // The line is short enough to stay in the buffer, so this call succeeds and the refusal appears
  // at the close.
  writer.writeLine("message");
  EXPECT_THROW(writer.close(), Failure);
  EXPECT_FALSE(writer.isOpen());
  EXPECT_EQ(files.openFiles(), 0);
  // "message" with CR LF is 9 bytes, of which the disk took 4. An append has no replacement to
  // discard, so the part already written remains in the file.
  EXPECT_EQ(files.file("QUILLBAY.ERR"), "mess");
  writer.close();  // already closed: nothing happens
}

TEST_F(TextWriterTest, OpenFailures) {
  TextWriter writer(files);
  EXPECT_THROW(writer.openOutput("DAILYDLXX.BBS"), Failure);
  EXPECT_THROW(writer.openAppend("A*.ERR"), Failure);
  EXPECT_THROW(writer.openOutput("\\NOWHERE\\X.BBS"), Failure);
  EXPECT_FALSE(writer.isOpen());
  EXPECT_THROW(writer.write("x"), Failure);
  // The first two names are refused before the file system is called, so the record holds just the
  // third attempt, which fails in the file system itself.
  EXPECT_EQ(files.record(), std::vector<std::string>{"createReplacement C:\\NOWHERE\\X.BBS"});
}

}  // namespace
}  // namespace quillbay
