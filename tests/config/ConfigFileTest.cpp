/*
 * Checks how ConfigFile reads QUILLBAY.DAT from memory: the report base on the first line, then up
 * to 25 extension fields, with one progress tick per field. The fixture's read() runs the whole
 * sequence of open, base, extensions and close, and leaves the base and the ticks in members. The
 * failure tests build their own ConfigFile instead, so that they can tell which step raises
 * Failure.
 */
#include "config/ConfigFile.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "host/Failure.h"
#include "testing/CountingProgress.h"
#include "testing/MemoryFileSystem.h"

namespace quillbay {
namespace {

// Nothing raises it: these reads are never stopped.
StopFlag kNoStop;

class ConfigFileTest : public ::testing::Test {
 protected:
  // Reads QUILLBAY.DAT holding bytes; returns the used slots and counts ticks.
  std::vector<std::string> read(const std::string& bytes) {
    files.setFile("QUILLBAY.DAT", bytes);
    ConfigFile config(files, kNoStop);
    config.open();
    reportBase = config.readReportBase();
    CountingProgress progress;
    config.readExtensions(extensionList, progress);
    ticks = progress.ticks;
    config.close();
    // Unused slots are empty strings, so trailing ones are cut off, and an empty field read last
    // disappears with them. Empty slots between used ones stay.
    std::vector<std::string> slots(extensionList.begin(), extensionList.end());
    while (!slots.empty() && slots.back().empty()) slots.pop_back();
    return slots;
  }

  MemoryFileSystem files;
  std::string reportBase;
  std::array<std::string, 25> extensionList;
  int ticks = 0;
};

// Ticks count the fields read, not the slots that hold text: "001" followed by an empty line
// leaves one slot after trimming but gives two ticks.
TEST_F(ConfigFileTest, ExtensionListsAndTheirTicks) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string reportBase;
    std::vector<std::string> slots;
    int ticks;
  } cases[] = {
      {"one per line and a comma pair",
       "D:\\BBS\\DAILYDL\r\n001\r\n002\r\n003, 004\r\n",
       "D:\\BBS\\DAILYDL",
       {"001", "002", "003", "004"},
       4},
      {"one line with commas",
       "D:\\BBS\\DAILYDL\r\n001,002,003,004\r\n",
       "D:\\BBS\\DAILYDL",
       {"001", "002", "003", "004"},
       4},
      {"no line end after the last", "R\r\n001", "R", {"001"}, 1},
      {"Ctrl-Z after the last", "R\r\n001\r\n\x1a", "R", {"001"}, 1},
      {"empty line in the middle", "R\r\n001\r\n\r\n003\r\n", "R", {"001", "", "003"}, 3},
      {"trailing empty line adds an empty slot", "R\r\n001\r\n\r\n", "R", {"001"}, 2},
      {"blanks kept around the base", "  R  \r\n\"0 1\"\r\n", "  R  ", {"0 1"}, 1},
      {"first line with a blank then 0", " 0\r\nabc\r\n", " 0", {"abc"}, 1},
      {"empty first line passes", "\r\n001\r\n", "", {"001"}, 1},
      {"lower case kept as read", "R\r\n0012\r\nbak\r\n", "R", {"0012", "bak"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves the whole table, so the results are cleared to keep a case from passing
    // on what the case before it left.
    extensionList = {};
    ticks = 0;
    EXPECT_EQ(read(c.bytes), c.slots);
    EXPECT_EQ(reportBase, c.reportBase);
    EXPECT_EQ(ticks, c.ticks);
  }
}

TEST_F(ConfigFileTest, OnlyTheFirstTwentyFiveFieldsAreRead) {
  std::string bytes = "R\r\n";
  // The fields run from 101 to 130; the twenty-fifth is 125, and the five after it must neither be
  // stored nor tick.
  for (int i = 1; i <= 30; ++i) bytes += std::to_string(100 + i) + "\r\n";
  std::vector<std::string> slots = read(bytes);
  ASSERT_EQ(slots.size(), 25u);
  EXPECT_EQ(slots.front(), "101");
  EXPECT_EQ(slots.back(), "125");
  EXPECT_EQ(ticks, 25);
}

TEST_F(ConfigFileTest, FirstLineBeginningWithZeroFails) {
  for (const char* bytes : {"0\r\n001\r\n", "0:\\BBS\\DAILYDL\r\n001\r\n"}) {
    files.setFile("QUILLBAY.DAT", bytes);
    ConfigFile config(files, kNoStop);
    config.open();
    EXPECT_THROW(config.readReportBase(), Failure) << bytes;
    // The failed read does not close the file.
    EXPECT_TRUE(config.isOpen());
  }
}

TEST_F(ConfigFileTest, MissingDataFailsWhereItIsNeeded) {
  {
    ConfigFile config(files, kNoStop);
    EXPECT_THROW(config.open(), Failure);  // no QUILLBAY.DAT at all
  }
  // A Ctrl-Z ahead of the text fails just as an empty file does: the lines behind it are not read.
  for (const char* bytes : {"",
                            "\x1a"
                            "R\r\n001\r\n"}) {
    files.setFile("QUILLBAY.DAT", bytes);
    ConfigFile config(files, kNoStop);
    config.open();
    EXPECT_THROW(config.readReportBase(), Failure);
  }
  // Here the base can be read and the first extension is what is missing. Blanks alone at the end
  // of the file do not count as a field.
  for (const char* bytes : {"R\r\n", "R", "R\r\n\x1a", "R\r\n   "}) {
    files.setFile("QUILLBAY.DAT", bytes);
    ConfigFile config(files, kNoStop);
    config.open();
    config.readReportBase();
    CountingProgress progress;
    EXPECT_THROW(config.readExtensions(extensionList, progress), Failure) << bytes;
  }
}

}  // namespace
}  // namespace quillbay
