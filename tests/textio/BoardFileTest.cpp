/*
 * Checks that BoardFiles hands out one lasting object per name asked for, and that the object
 * tells whether the name was placed on a host file, is well formed but unplaced, or was refused by
 * the name rules.
 */
#include "textio/BoardFile.h"

#include <gtest/gtest.h>

#include <string>

#include "host/Failure.h"
#include "testing/MemoryFileSystem.h"

namespace quillbay {
namespace {

TEST(BoardFileTest, EachFileIsMadeOnceWithHowItWasFound) {
  MemoryFileSystem files;
  files.setFile("ACTIVITY.001", "x");
  BoardFiles board(files);
  struct Case {
    const char* given;
    BoardFile::Found found;
    std::string told;
  } cases[] = {
      {"activity.001", BoardFile::Found::Placed, "C:\\board\\ACTIVITY.001 (/board/ACTIVITY.001)"},
      {"NOPE\\DAILYDL.BBS", BoardFile::Found::Unplaced, "C:\\board\\NOPE\\DAILYDL.BBS"},
      {"DAILYDLXX.BBS", BoardFile::Found::Refused, "DAILYDLXX.BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const BoardFile& file = board.file(c.given);
    // Addresses are compared, so a second lookup that built an equal copy would fail.
    EXPECT_EQ(&board.file(c.given), &file);
    EXPECT_EQ(file.found, c.found);
    EXPECT_EQ(file.told(), c.told);
    EXPECT_EQ(file.failure.has_value(), c.found != BoardFile::Found::Placed);
    if (c.found == BoardFile::Found::Refused) {
      // What the rules said is raised where the name is needed.
      EXPECT_THROW(file.name(), Failure);
    } else {
      // An unplaced name still has a usable DOS name, although its failure is set.
      EXPECT_EQ(file.name().text(), file.dos.text());
    }
  }
}

}  // namespace
}  // namespace quillbay
