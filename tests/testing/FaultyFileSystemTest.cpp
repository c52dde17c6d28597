#include "testing/FaultyFileSystem.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/Failure.h"
#include "testing/MemoryFileSystem.h"

namespace quillbay {
namespace {

using Kind = FaultyFileSystem::Kind;
using Mode = FaultyFileSystem::Mode;

DosName boardName(const std::string& part) {
  DosName name;
  name.hostPrefix = {"board"};
  name.parts = {part};
  return name;
}

// Reads the configuration, then writes a report in two blocks and commits it:
// seven file operations when nothing fails. Gives one mark per step: '.' done, 'F' raised,
// '-' skipped because its file did not open.
std::string runScenario(FaultyFileSystem& faulty) {
  std::unique_ptr<File> input;
  std::unique_ptr<ReplacementFile> report;
  char buffer[512];
  struct Step {
    const void* needs;
    std::function<void()> run;
  } steps[] = {
      {nullptr, [&] { input = faulty.openRead(boardName("QUILLBAY.DAT")); }},
      {&input, [&] { input->read(buffer, sizeof buffer); }},
      {&input, [&] { input->close(); }},
      {nullptr, [&] { report = faulty.createReplacement(boardName("DAILYDL.BBS")); }},
      {&report, [&] { report->write("abcdef", 6); }},
      {&report, [&] { report->write("gh", 2); }},
      {&report, [&] { report->commit(); }},
  };
  std::string marks;
  for (const Step& step : steps) {
    bool missing = (step.needs == &input && !input) || (step.needs == &report && !report);
    if (missing) {
      marks += '-';
      continue;
    }
    try {
      step.run();
      marks += '.';
    } catch (const Failure&) {
      marks += 'F';
    }
  }
  return marks;
}

class FaultyFileSystemTest : public ::testing::Test {
 protected:
  FaultyFileSystemTest() { memory.setFile("QUILLBAY.DAT", "hello"); }

  MemoryFileSystem memory;
  FaultyFileSystem faulty{memory};
};

TEST_F(FaultyFileSystemTest, CountsEveryFileOperationInCallOrder) {
  EXPECT_EQ(faulty.currentDrive(), 'C');
  EXPECT_EQ(faulty.currentDirectory('C'), std::vector<std::string>{"board"});
  EXPECT_EQ(runScenario(faulty), ".......");

  const std::string input = "C:\\board\\QUILLBAY.DAT";
  const std::string report = "C:\\board\\DAILYDL.BBS";
  const std::vector<std::pair<Kind, std::string>> expected = {
      {Kind::OpenRead, input}, {Kind::Read, input},   {Kind::Close, input},
      {Kind::Create, report},  {Kind::Write, report}, {Kind::Write, report},
      {Kind::Commit, report},
  };
  ASSERT_EQ(faulty.operations(), 7);
  ASSERT_EQ(faulty.log().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(faulty.log()[i].kind, expected[i].first) << "operation " << i + 1;
    EXPECT_EQ(faulty.log()[i].name, expected[i].second) << "operation " << i + 1;
  }
  EXPECT_EQ(memory.file("DAILYDL.BBS"), "abcdefgh");
  EXPECT_EQ(faulty.faults(), 0);
  EXPECT_EQ(faulty.openFiles(), 0);
}

TEST_F(FaultyFileSystemTest, EachModeFailsTheChosenOperations) {
  struct Case {
    int k;
    Mode mode;
    const char* marks;
    const char* report;  // nullptr: no report was created
    int faults;
  } cases[] = {
      {1, Mode::FailOnce, "F--....", "abcdefgh", 1},
      {2, Mode::FailOnce, ".F.....", "abcdefgh", 1},
      {5, Mode::FailOnce, "....F..", "gh", 1},
      {7, Mode::FailOnce, "......F", nullptr, 1},
      {5, Mode::FailFromHereOn, "....FFF", nullptr, 3},
      {3, Mode::FailFromHereOn, "..FF---", nullptr, 2},
      {5, Mode::ShortWriteOnce, "....F..", "abcgh", 1},
      {2, Mode::ShortWriteOnce, ".......", "abcdefgh", 0},
      {1, Mode::ShortWritesFromHereOn, "....FF.", "abcg", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << ", mode " << static_cast<int>(c.mode));
    MemoryFileSystem inner;
    inner.setFile("QUILLBAY.DAT", "hello");
    FaultyFileSystem wrapper(inner);
    wrapper.failAt(c.k, c.mode);
    EXPECT_EQ(runScenario(wrapper), c.marks);
    EXPECT_EQ(wrapper.faults(), c.faults);
    if (c.report == nullptr) {
      EXPECT_FALSE(inner.hasFile("DAILYDL.BBS"));
    } else {
      EXPECT_EQ(inner.file("DAILYDL.BBS"), c.report);
    }
    // A failed close or commit still released its file; a failed commit threw
    // the new file away.
    EXPECT_EQ(wrapper.openFiles(), 0);
    EXPECT_EQ(inner.openFiles(), 0);
    EXPECT_EQ(inner.fileNames().size(), c.report ? 2u : 1u);
  }
}

TEST_F(FaultyFileSystemTest, AFailedOpenNeverReachesTheInnerFileSystem) {
  faulty.failAt(1, Mode::FailOnce);
  EXPECT_THROW(faulty.openRead(boardName("QUILLBAY.DAT")), Failure);
  EXPECT_TRUE(memory.record().empty());
  EXPECT_EQ(faulty.operations(), 1);
  EXPECT_EQ(faulty.log()[0].kind, Kind::OpenRead);
}

TEST_F(FaultyFileSystemTest, TracksFilesLeftOpenAndInnerRefusals) {
  {
    std::unique_ptr<File> input = faulty.openRead(boardName("QUILLBAY.DAT"));
    std::unique_ptr<File> report = faulty.createReplacement(boardName("DAILYDL.BBS"));
    EXPECT_EQ(faulty.openFiles(), 2);
    input->close();
    input->close();  // does nothing, and is no operation
    EXPECT_EQ(faulty.openFiles(), 1);
    EXPECT_EQ(faulty.operations(), 3);
  }
  // Destroyed without a close: no longer open, and no close was counted.
  EXPECT_EQ(faulty.openFiles(), 0);
  EXPECT_EQ(faulty.operations(), 3);

  // The inner file system's own refusal is counted and passes through.
  EXPECT_THROW(faulty.openRead(boardName("ACTIVITY.001")), Failure);
  EXPECT_EQ(faulty.operations(), 4);
  EXPECT_EQ(faulty.faults(), 0);
  EXPECT_EQ(faulty.openFiles(), 0);
}

TEST_F(FaultyFileSystemTest, TheRefusalOfAReplacementReachesTheCaller) {
  // A directory under the report's name is refused before anything is
  // created, through the wrapper as without it; a file is not.
  memory.makeDirectory("DAILYDL.BBS");
  memory.setFile("OTHER.BBS", "x");
  for (FileSystem* files : {static_cast<FileSystem*>(&memory), static_cast<FileSystem*>(&faulty)}) {
    EXPECT_THROW(files->checkReplaceable(boardName("DAILYDL.BBS")), Failure);
    EXPECT_NO_THROW(files->checkReplaceable(boardName("OTHER.BBS")));
  }
  EXPECT_EQ(faulty.operations(), 0);
}

}  // namespace
}  // namespace quillbay
