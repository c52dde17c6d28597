/*
 * Pins the text of QUILLBAY.POS and the value it stands for to each other: kText and contents()
 * describe the same state, and format and parse must turn one into the other exactly. Further
 * tests feed parse marks at the edges of the text, a table of damaged texts with the line each
 * must blame, and the limits on lines and bytes. Tests of read and write go through the fixture's
 * memory file system, which also shows whether a handle stayed open or a read took place.
 */
#include "ledger/PositionFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Failure.h"
#include "testing/MemoryFileSystem.h"

namespace quillbay {
namespace {

class PositionFileTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so a test starts with no QUILLBAY.POS unless
  // it sets one.
  MemoryFileSystem files;
};

// Shows the order that parse insists on: logs, the stood line, the pending run, pending outputs,
// pending logs. Each line ends at its \r\n, not at the end of a literal, so the first log takes
// two literals. Must change together with contents().
const std::string kText =
    "ACTIVITY.001 length=123456 head=0123456789abcdef tail=fedcba9876543210 device=2049 "
    "inode=131074\r\n"
    "predecessor ACTIVITY.001 length=99 head=0000000000000001 tail=0000000000000002 device=2049 "
    "inode=7\r\n"
    "ACTIVITY length=0 head=cbf29ce484222325 tail=cbf29ce484222325\r\n"
    "stood run=00000000cafef00d\r\n"
    "pending run=00000000deadbeef keep\r\n"
    "pending report bytes=4213 fingerprint=00000000000000ff replaced=2049-131078\r\n"
    "pending bulletin bytes=12 fingerprint=0000000000000001 replaced=none\r\n"
    "pending ACTIVITY.001 length=130000 head=0123456789abcdef tail=1111111111111111 device=0 "
    "inode=0\r\n";

using Role = LogMark::Role;

PositionFile::Contents contents() {
  PositionFile::Contents c;
  // Numbers for head and tail are written as 16 lowercase hex digits with leading zeros, so 1
  // becomes 0000000000000001, while length is plain decimal. A log without an identity gets no
  // device and inode fields at all.
  c.logs = {{"ACTIVITY.001", 123456, 0x0123456789abcdef, 0xfedcba9876543210,
             FileIdentity{2049, 131074}, Role::Log},
            {"ACTIVITY.001", 99, 1, 2, FileIdentity{2049, 7}, Role::Predecessor},
            {"ACTIVITY", 0, 0xcbf29ce484222325, 0xcbf29ce484222325, std::nullopt, Role::Log}};
  c.stoodRun = "00000000cafef00d";
  c.pendingRun = "00000000deadbeef";
  c.pendingKeep = true;
  // An output's mark is kept as text: everything after its name, unchanged.
  c.pendingOutputs = {{"report", "bytes=4213 fingerprint=00000000000000ff replaced=2049-131078"},
                      {"bulletin", "bytes=12 fingerprint=0000000000000001 replaced=none"}};
  // An identity of two zeros is still an identity: it is written as device=0 inode=0, unlike the
  // absent one above.
  c.pendingLogs = {{"ACTIVITY.001", 130000, 0x0123456789abcdef, 0x1111111111111111,
                    FileIdentity{0, 0}, Role::Log}};
  return c;
}

TEST_F(PositionFileTest, FormatsAndParsesOneLinePerLog) {
  EXPECT_EQ(PositionFile::format(contents()), kText);
  EXPECT_EQ(PositionFile::parse(kText), contents());
  PositionFile::Contents plain = contents();
  plain.pendingRun.clear();
  plain.pendingKeep = false;
  plain.pendingOutputs.clear();
  plain.pendingLogs.clear();
  // The first "pending" in kText begins the pending run line, so the expected text is the three
  // logs and the stood line.
  EXPECT_EQ(PositionFile::format(plain), kText.substr(0, kText.find("pending")));
  EXPECT_EQ(PositionFile::parse(""), PositionFile::Contents{});
  // Before any run stood.
  PositionFile::Contents none;
  // Empty differs from unset: an empty stoodRun is written as none, while a value parsed from a
  // text without a stood line is written back without one, as the last check here shows.
  none.stoodRun = "";
  EXPECT_EQ(PositionFile::format(none), "stood run=none\r\n");
  EXPECT_EQ(PositionFile::parse("stood run=none\r\n"), none);
  // A file that an earlier version wrote reads as it did: no run's identity,
  // the report's mark without the file it replaced.
  const std::string earlier =
      "ACTIVITY.001 length=1 head=0000000000000000 tail=0000000000000000\r\n"
      "pending report bytes=4213 fingerprint=00000000000000ff\r\n"
      "pending ACTIVITY.001 length=2 head=0000000000000000 tail=0000000000000000\r\n";
  const PositionFile::Contents read = PositionFile::parse(earlier);
  EXPECT_EQ(read.pendingRun, "");
  EXPECT_EQ(read.pendingOutputs,
            (std::vector<OutputMark>{{"report", "bytes=4213 fingerprint=00000000000000ff"}}));
  EXPECT_EQ(read.pendingLogs.size(), 1u);
  EXPECT_EQ(PositionFile::format(read), earlier);
}

TEST_F(PositionFileTest, AByteOrderMarkAtTheStartAndACtrlZAtTheEndReadAsIfNotThere) {
  const std::string bom = "\xEF\xBB\xBF";
  // The marks are dropped singly and together; neither may become part of the first or last line.
  for (const std::string& text : {bom + kText, kText + "\x1a", bom + kText + "\x1a"}) {
    EXPECT_EQ(PositionFile::parse(text), contents());
  }
  // A text of nothing but a mark counts as an empty file.
  EXPECT_EQ(PositionFile::parse(bom), PositionFile::Contents{});
  EXPECT_EQ(PositionFile::parse("\x1a"), PositionFile::Contents{});
}

TEST_F(PositionFileTest, ADamagedFileNamesItsLine) {
  const std::string good = "ACTIVITY.001 length=1 head=0000000000000000 tail=0000000000000000";
  struct Case {
    std::string text;
    int line;
  } cases[] = {
      {good, 1},
      {good + "\n", 1},
      {good + "\r\n" + good + "\r\n", 2},
      {"length=1 head=0000000000000000 tail=0000000000000000\r\n", 1},
      {" length=1 head=0000000000000000 tail=0000000000000000\r\n", 1},
      {"ACTIVITY.001 length= head=0000000000000000 tail=0000000000000000\r\n", 1},
      {"ACTIVITY.001 length=1x head=0000000000000000 tail=0000000000000000\r\n", 1},
      {"ACTIVITY.001 length=01 head=0000000000000000 tail=0000000000000000\r\n", 1},
      {"ACTIVITY.001 length=99999999999999999999 head=0000000000000000 tail=0000000000000000\r\n",
       1},
      {"ACTIVITY.001 length=1 head=000000000000000 tail=0000000000000000\r\n", 1},
      {"ACTIVITY.001 length=1 head=000000000000000G tail=0000000000000000\r\n", 1},
      {"ACTIVITY.001 length=1 head=000000000000000A tail=0000000000000000\r\n", 1},
      {"ACTIVITY.001 length=1 tail=0000000000000000 head=0000000000000000\r\n", 1},
      {good + " \r\n", 1},
      {good + " more\r\n", 1},
      {"\r\n", 1},
      {"pending " + good + "\r\n", 1},
      {"pending report bytes=1 fingerprint=0000000000000000\r\n" + good + "\r\n", 2},
      {"pending report bytes=1 fingerprint=0000000000000000\r\n"
       "pending report bytes=1 fingerprint=0000000000000000\r\n",
       2},
      {"pending report bytes\r\n", 1},
      {"pending report bytes=1  fingerprint=0000000000000000\r\n", 1},
      {"pending report bytes=1 Fingerprint=0000000000000000\r\n", 1},
      {"pending run=0000000000000000\r\npending run=0000000000000000\r\n", 2},
      {"pending report bytes=1\r\npending run=0000000000000000\r\n", 2},
      {"pending run=000000000000000\r\n", 1},
      {"pending run=0000000000000000 kept\r\n", 1},
      {"stood run=000000000000000x\r\n", 1},
      {"stood run=\r\n", 1},
      {"stood run=none\r\nstood run=none\r\n", 2},
      {"stood run=none\r\n" + good + "\r\n", 2},
      {"pending run=0000000000000000\r\nstood run=none\r\n", 2},
      {"pending run=0000000000000000\r\n" + good + "\r\n", 2},
      {"pending report bytes=1\r\npending " + good + "\r\npending bulletin bytes=1\r\n", 3},
      {"pending report bytes=1 fingerprint=0000000000000000\r\npending " + good + "\r\npending " +
           good + "\r\n",
       3},
      {good + " device=1\r\n", 1},
      {good + " inode=1 device=1\r\n", 1},
      {good + " device=1 inode=x\r\n", 1},
      {good + " device=1 inode=1 \r\n", 1},
      {"predecessor " + good + "\r\n", 1},
      {"predecessor " + good + " device=1 inode=1\r\npredecessor " + good + " device=1 inode=2\r\n",
       2},
      {good + "\r\n\x1a\x1a", 2},
      {good + "\x1a\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      PositionFile::parse(c.text);
      // Does not return from the test, so the remaining cases still run.
      ADD_FAILURE() << "parsed";
    } catch (const Failure& failure) {
      // Only the line number is compared; the detail in parentheses may differ from case to case.
      EXPECT_TRUE(failure.reason().starts_with("line " + std::to_string(c.line) + " is damaged"))
          << failure.reason();
    }
  }
}

TEST_F(PositionFileTest, ReadsWritesAndTellsAFileItCannotReadAfresh) {
  // A missing file is no failure: read returns no value.
  EXPECT_FALSE(PositionFile::read(files).has_value());
  PositionFile::write(files, contents());
  EXPECT_EQ(files.file("QUILLBAY.POS"), kText);
  // The whole list is compared, so write may leave no other file behind.
  EXPECT_EQ(files.fileNames(), std::vector<std::string>{"C:\\board\\QUILLBAY.POS"});
  EXPECT_EQ(PositionFile::read(files), contents());

  // Cut off after length, so the line ends properly but lacks head and tail.
  files.setFile("QUILLBAY.POS", "ACTIVITY.001 length=1\r\n");
  try {
    PositionFile::read(files);
    FAIL() << "a damaged file was read";
  } catch (const Failure& failure) {
    // The failure carries both names of the file, the DOS path in the operation and the host's
    // path apart from it.
    EXPECT_EQ(failure.operation(), "read C:\\board\\QUILLBAY.POS");
    EXPECT_EQ(failure.hostPath(), "/board/QUILLBAY.POS");
    EXPECT_EQ(failure.reason(),
              "line 1 is damaged (fields out of order); deleting QUILLBAY.POS starts afresh: "
              "every log is then read from its start");
  }
  // The handle must be closed on the failing read as well.
  EXPECT_EQ(files.openFiles(), 0);
}

// The largest file a board can need: every log and its predecessor named by the
// longest line, and as many pending.
TEST_F(PositionFileTest, AFileLargerThanItCanHoldIsDamagedAndNotRead) {
  PositionFile::Contents most;
  most.pendingRun = "ffffffffffffffff";
  for (int i = 0; i < 8; ++i) {
    // The fixed part has 65 characters, so 135 nines fill the mark up to 200. They don't have the
    // form 2049-131078, and the mark must still come back unchanged. Names are 16 characters long
    // and differ in the last one, as a repeated output would be damage.
    std::string mark = "bytes=18446744073709551615 fingerprint=ffffffffffffffff replaced=";
    mark += std::string(200 - mark.size(), '9');
    most.pendingOutputs.push_back({std::string(15, 'a') + char('a' + i), mark});
  }
  // Both lists get kMostLines entries and still parse, so the limit applies to each list and not
  // to their sum.
  for (std::size_t i = 0; i < PositionFile::kMostLines; ++i) {
    const LogMark mark{"ACTIVITY." + std::to_string(100 + i),
                       UINT64_MAX,
                       UINT64_MAX,
                       UINT64_MAX,
                       FileIdentity{UINT64_MAX, UINT64_MAX},
                       i % 2 == 0 ? Role::Log : Role::Predecessor};
    most.logs.push_back(mark);
    most.pendingLogs.push_back(mark);
  }
  // The byte order mark and the Ctrl-Z add 4 bytes, which must fit within kMostBytes too.
  const std::string text = "\xEF\xBB\xBF" + PositionFile::format(most) + "\x1a";
  EXPECT_LE(text.size(), PositionFile::kMostBytes);
  files.setFile("QUILLBAY.POS", text);
  EXPECT_EQ(PositionFile::read(files), most);

  const LogMark one{"ACTIVITY.001", 1, 0, 0, std::nullopt, Role::Log};
  PositionFile::Contents tooMany;
  // The <= makes one log more than the limit.
  for (std::size_t i = 0; i <= PositionFile::kMostLines; ++i) {
    tooMany.logs.push_back(one);
    // Distinct names, so that the text isn't refused for a duplicate instead of for its number of
    // lines.
    tooMany.logs.back().log = "ACTIVITY." + std::to_string(100 + i);
  }
  EXPECT_THROW(PositionFile::parse(PositionFile::format(tooMany)), Failure);

  // One byte over the limit.
  files.setFile("QUILLBAY.POS", std::string(PositionFile::kMostBytes + 1, '\r'));
  // Taken after setFile, so that the loop below looks only at what read itself did.
  const std::size_t before = files.record().size();
  try {
    PositionFile::read(files);
    FAIL() << "read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.reason(), "it is larger than the " +
                                    std::to_string(PositionFile::kMostBytes) +
                                    " bytes it can hold, so it is damaged; deleting QUILLBAY.POS "
                                    "starts afresh: every log is then read from its start");
  }
  // No recorded operation may be a read: the size alone has to settle it, before any content is
  // fetched.
  for (std::size_t i = before; i < files.record().size(); ++i) {
    EXPECT_FALSE(files.record()[i].starts_with("read")) << files.record()[i];
  }
  EXPECT_EQ(files.openFiles(), 0);
}

}  // namespace
}  // namespace quillbay
