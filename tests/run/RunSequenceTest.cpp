/*
 * Drives whole runs over an in-memory board and checks what each leaves behind: the exit status,
 * the report, QUILLBAY.ERR, the errors stream and the screen. A test sets up the configuration and
 * logs, then calls the fixture's run(), which builds the objects of one run and copies out the
 * screen's final state. Tests that need a slow or full disk, a real presenter or a signal in
 * mid-run wire the same objects by hand around a wrapper. Time comes from a fake clock, so the
 * holds cost no real waiting.
 */
#include "ledger/Ledger.h"
#include "run/RunSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BoardRig.h"
#include "host/Failure.h"
#include "host/StopFlag.h"
#include "terminal/TerminalPresenter.h"
#include "testing/FakeClock.h"
#include "testing/FaultyFileSystem.h"
#include "testing/MemoryFileSystem.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/RecordingTerminalSink.h"
#include "testing/RoleFileSystem.h"
#include "testing/ScriptedKeys.h"
#include "testing/SignallingScreenOutput.h"
#include "testing/TerminalModel.h"

namespace quillbay {
namespace {

const std::string kCrLf = "\r\n";

std::string errorLines(const std::string& message) { return BoardRig::errorLines(message); }
std::string header() { return BoardRig::header(); }
// Gives the complete log line with its line end, so that results can be strung together into a
// log.
std::string download(const std::string& name) { return BoardRig::entry(name); }

// A disk with room for only so many bytes of new files (the report): a write
// beyond them hands over what fits and is refused, as on a full disk.
class SmallDisk : public FileReplacing {
 public:
  // The wrapped file system is held by reference and must outlive this object.
  SmallDisk(FileReplacing& inner, std::size_t room) : inner_(inner), room_(room) {}
  std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) override {
    // The room is copied into each new file, so it is a limit per file and not one shared by
    // several.
    return std::make_unique<Replacement>(inner_.createReplacement(name), room_);
  }
  void checkReplaceable(const DosName& name) override { inner_.checkReplaceable(name); }

 private:
  class Replacement : public ReplacementFile {
   public:
    Replacement(std::unique_ptr<ReplacementFile> inner, std::size_t room)
        : inner_(std::move(inner)), room_(room) {}
    std::size_t read(char* buffer, std::size_t n) override { return inner_->read(buffer, n); }
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t n) override {
      return inner_->readAt(offset, buffer, n);
    }
    // The part that fits is written and deducted before the throw, so the inner file holds a torn
    // block, as after a short write. With room for 515 bytes, a first block of 512 leaves 3; the
    // next block hands over 3 bytes and fails.
    void write(const char* data, std::size_t n) override {
      const std::size_t fits = std::min(n, room_);
      inner_->write(data, fits);
      room_ -= fits;
      if (fits < n) throw Failure("write", "No space left on device");
    }
    void seek(std::uint64_t position) override { inner_->seek(position); }
    std::uint64_t size() override { return inner_->size(); }
    FileIdentity identity() override { return inner_->identity(); }
    void close() override { inner_->close(); }
    void commit() override { inner_->commit(); }
    void rehearse() override { inner_->rehearse(); }

   private:
    std::unique_ptr<ReplacementFile> inner_;
    // What is left for this file; it only shrinks, and seeking back gives nothing back.
    std::size_t room_;
  };

  FileReplacing& inner_;
  std::size_t room_;
};

class RunSequenceTest : public ::testing::Test {
 protected:
  RunSequenceTest() { clock.set({1992, 3, 7, 6, 5, 0, 0}); }

  // Screen, ledger and sequence are new at each call, while the files, clock, stop flag and errors
  // stream carry over, so a test may run twice on the same board. The screen's state is copied out
  // here because the screen ends with the call.
  int run() {
    Screen screen(display, clock, stop, *keys);
    Ledger ledger(*fs, *fs);
    RunSequence sequence(*fs, ledger, clock, stop, screen, errors);
    int status = sequence.run();
    finalRow = screen.cursorRow();
    finalColumn = screen.cursorColumn();
    finalColour = screen.colour();
    // One cell stands for the whole box: it matches only if the box was drawn and nothing has
    // painted over it since.
    farewell = screen.cell(13, 26) == Cell{'T', Colour{14, 4}};
    // Blank means that every cell is a space in colour 7 on 0; a single other cell clears the
    // flag.
    blank = true;
    for (const auto& row : screen.cells())
      for (const Cell& cell : row)
        if (!(cell == Cell{' ', Colour{7, 0}})) blank = false;
    return status;
  }

  // An absent file and an empty one both give an empty string, so tests that care whether the file
  // exists ask hasFile.
  std::string errFile() const {
    return fs->hasFile("QUILLBAY.ERR") ? fs->file("QUILLBAY.ERR") : "";
  }

  // Held by pointer so that a table of cases can start each one on a fresh board.
  std::unique_ptr<MemoryFileSystem> fs = std::make_unique<MemoryFileSystem>();
  FakeClock clock;
  StopFlag stop;
  RecordingScreenOutput display;
  // run() hands these keys to the screen, so a test that wants a key typed must replace them
  // before it calls run().
  std::unique_ptr<ScriptedKeys> keys = std::make_unique<ScriptedKeys>();
  // Collects across runs; a test that compares the whole text for several cases empties it before
  // each.
  std::ostringstream errors;
  int finalRow = 0;
  int finalColumn = 0;
  Colour finalColour;
  bool blank = false;
  bool farewell = false;  // the farewell box was drawn and is still seen
};

TEST_F(RunSequenceTest, EachRouteWritesItsMessageAndLeavesTheEarlierReport) {
  // What is recorded depends on how far the run got. A missing extension, a report that cannot be
  // created and a missing first log all give this message; from the second log on, the message
  // names the log.
  const std::string noExtensions = "QUILLBAY.DAT is missing ACTIVITY log extension(s)";
  struct Case {
    const char* name;
    const char* config;  // nullptr: no QUILLBAY.DAT
    bool firstLog;
    bool secondLog;
    std::string message;
    std::string cause;  // what the errors stream says before the recorded message
  } cases[] = {
      {"no configuration", nullptr, true, true, "QUILLBAY.DAT not found",
       R"(cannot open C:\board\QUILLBAY.DAT: No such file or directory)"},
      {"empty configuration", "", true, true, "QUILLBAY.DAT is missing [path][filename]",
       "cannot read QUILLBAY.DAT: end of data"},
      {"first line begins with 0", "0\r\n001\r\n", true, true,
       "QUILLBAY.DAT is missing [path][filename]",
       "cannot read QUILLBAY.DAT: the report path begins with 0"},
      {"no extension", "DAILYDL\r\n", true, true, noExtensions,
       "cannot read QUILLBAY.DAT: end of data"},
      {"report directory missing", "\\NOPE\\DAILYDL\r\n001\r\n", true, true, noExtensions,
       R"(cannot create C:\NOPE\DAILYDL.BBS: No such file or directory)"},
      {"report base too long", "DAILYDLXX\r\n001\r\n", true, true, noExtensions,
       "cannot create DAILYDLXX.BBS: the DOS name rules refuse it: part \"DAILYDLXX.BBS\" has "
       "more than eight characters before its point"},
      {"first log missing", "DAILYDL\r\n001\r\n", false, true, noExtensions,
       R"(cannot open C:\board\ACTIVITY.001: No such file or directory)"},
      {"second log missing", "DAILYDL\r\n001,002\r\n", true, false,
       "QUILLBAY could not find ACTIVITY.002",
       R"(cannot open C:\board\ACTIVITY.002: No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs = std::make_unique<MemoryFileSystem>();
    fs->setFile("DAILYDL.BBS", "older report");
    if (c.config) fs->setFile("QUILLBAY.DAT", c.config);
    if (c.firstLog) fs->setFile("ACTIVITY.001", download("ONE.ZIP") + "last line\r\n");
    if (c.secondLog) fs->setFile("ACTIVITY.002", "x\r\n");
    errors.str("");
    // Counted after the set-up, so that exactly one more file afterwards proves that no
    // half-written report stays behind.
    const std::size_t filesBefore = fs->fileNames().size();

    EXPECT_EQ(run(), RunSequence::kRouted);
    EXPECT_EQ(errFile(), errorLines(c.message));
    EXPECT_EQ(fs->file("DAILYDL.BBS"), "older report");
    EXPECT_EQ(fs->fileNames().size(), filesBefore + 1) << "QUILLBAY.ERR, nothing else";
    EXPECT_EQ(fs->openFiles(), 0);
    EXPECT_TRUE(blank);
    EXPECT_EQ(finalRow, 1);
    EXPECT_EQ(finalColumn, 1);
    EXPECT_EQ(errors.str(),
              "quillbay: " + c.cause + " (recorded in QUILLBAY.ERR as \"" + c.message + "\")\n");
  }
}

TEST_F(RunSequenceTest, ControlBytesOfAnExtensionReachTheErrorsStreamEscaped) {
  // The errors stream shows the bytes of a quoted extension below 32 and above
  // 126 as \xHH, and the message stays on one line.
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n\"0\x1b[2J\r\n\x9b\"\r\n");
  fs->setFile("ACTIVITY.001", "x\r\n");
  EXPECT_EQ(run(), RunSequence::kRouted);
  // The line end is spelled in two ways: \x0d\x0a in the cause and ^M^J in the recorded message.
  // The raw strings keep the backslashes as the stream prints them.
  EXPECT_EQ(errors.str(),
            R"(quillbay: cannot open ACTIVITY.0\x1b[2J\x0d\x0a\x9b: the DOS name rules refuse it: )"
            R"(part "ACTIVITY.0\x1b[2J\x0d\x0a\x9b" holds a control byte )"
            R"((recorded in QUILLBAY.ERR as "QUILLBAY could not find ACTIVITY.0\x1b[2J^M^J\x9b"))"
            "\n");
}

TEST_F(RunSequenceTest, LaterFailureLeavesNoReportWhereThereWasNone) {
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n002\r\n");
  std::string log;
  // Six names at five to a row make a full row and a begun one, so the new report has content to
  // throw away when the second log turns out to be missing.
  for (const char* name : {"A1.ZIP", "A2.ZIP", "A3.ZIP", "A4.ZIP", "A5.ZIP", "A6.ZIP"})
    log += download(name);
  fs->setFile("ACTIVITY.001", log);

  EXPECT_EQ(run(), RunSequence::kRouted);
  EXPECT_EQ(errFile(), errorLines("QUILLBAY could not find ACTIVITY.002"));
  EXPECT_FALSE(fs->hasFile("DAILYDL.BBS"));
  // The configuration, ACTIVITY.001 and QUILLBAY.ERR.
  EXPECT_EQ(fs->fileNames().size(), 3u);
}

TEST_F(RunSequenceTest, TheNewReportIsThrownAwayBeforeTheRecordIsAppended) {
  // On a full disk the space the new report holds is what the record needs.
  for (const char* config : {"DAILYDL\r\n001\r\n", "DAILYDL\r\n002,001\r\n"}) {
    SCOPED_TRACE(config);
    fs = std::make_unique<MemoryFileSystem>();
    fs->setFile("QUILLBAY.DAT", config);
    fs->setFile("ACTIVITY.002", download("ONE.ZIP"));
    EXPECT_EQ(run(), RunSequence::kRouted);
    std::vector<std::string> order;
    // The record lists the calls in the order they were made. Keeping only these two kinds shows
    // their order, and also that each happened once.
    for (const std::string& line : fs->record()) {
      if (line == "discard" || line.starts_with("openReadWrite")) order.push_back(line);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"discard", "openReadWrite C:\\board\\QUILLBAY.ERR"}));
  }
}

TEST_F(RunSequenceTest, AReportThatWouldReplaceAFileTheRunReadsFailsBeforeAnythingIsWritten) {
  // ACTIVITY as the base and BBS as a later extension: the report would be the
  // log of slot 2, or a log listed after an empty slot, which the run never
  // reads but the host keeps.
  for (const char* extensions : {"001,BBS", "001,,BBS"}) {
    SCOPED_TRACE(extensions);
    fs = std::make_unique<MemoryFileSystem>();
    errors.str("");
    // The report's name is the base with .BBS added, so this base gives ACTIVITY.BBS, the very log
    // listed below.
    fs->setFile("QUILLBAY.DAT", "ACTIVITY\r\n" + std::string(extensions) + "\r\n");
    fs->setFile("ACTIVITY.001", download("ONE.ZIP"));
    fs->setFile("ACTIVITY.BBS", download("TWO.ZIP"));
    EXPECT_EQ(run(), RunSequence::kRouted);
    EXPECT_EQ(errFile(), errorLines("QUILLBAY.DAT is missing ACTIVITY log extension(s)"));
    EXPECT_EQ(fs->file("ACTIVITY.BBS"), download("TWO.ZIP"));
    // The refusal must come before a replacement is even begun, not only before it is put in
    // place.
    for (const std::string& line : fs->record())
      EXPECT_EQ(line.find("createReplacement"), std::string::npos) << line;
    EXPECT_EQ(errors.str(),
              "quillbay: cannot create C:\\board\\ACTIVITY.BBS: /board/ACTIVITY.BBS: it is "
              "ACTIVITY.BBS, an input of the run (recorded in QUILLBAY.ERR as \"QUILLBAY.DAT is "
              "missing ACTIVITY log extension(s)\")\n");
  }
}

TEST_F(RunSequenceTest, ErrorLinesGoAtTheCtrlZAndAccumulate) {
  fs->setFile("QUILLBAY.ERR", "old line\r\n\x1a");
  // This board has no QUILLBAY.DAT, so both runs record the same message. The first must cut the
  // Ctrl-Z before it appends; the second appends to a file that no longer has one.
  EXPECT_EQ(run(), RunSequence::kRouted);
  EXPECT_EQ(run(), RunSequence::kRouted);
  EXPECT_EQ(errFile(), "old line\r\n" + errorLines("QUILLBAY.DAT not found") +
                           errorLines("QUILLBAY.DAT not found"));
}

TEST_F(RunSequenceTest, FailureInsideTheRouteIsReportedOnStandardError) {
  // A directory of that name cannot be opened for appending, so recording the failure fails in its
  // turn. The first failure is the missing ACTIVITY.001, and the stream must tell of both.
  fs->makeDirectory("QUILLBAY.ERR");
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  EXPECT_EQ(run(), RunSequence::kUnrouted);
  std::string said = errors.str();
  EXPECT_NE(said.find("QUILLBAY.ERR"), std::string::npos) << said;
  EXPECT_NE(said.find("QUILLBAY.DAT is missing ACTIVITY log extension(s)"), std::string::npos);
  // The first line end found is also the last character.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line";
  EXPECT_FALSE(fs->hasFile("DAILYDL.BBS"));
  EXPECT_EQ(fs->openFiles(), 0);
}

TEST_F(RunSequenceTest, FinishedRunWritesTheWholeReportAndHoldsFiveSeconds) {
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  fs->setFile("ACTIVITY.001", "hello\r\n" + download("LAST.ZIP"));
  clock.set({1992, 3, 7, 15, 45, 0, 0});

  EXPECT_EQ(run(), RunSequence::kFinished);
  const std::string& report = fs->file("DAILYDL.BBS");
  ASSERT_EQ(report.compare(0, 14, "@CLS@ @NOSTOP@"), 0);
  // The name and 6 blanks fill a place of 14 columns, and 42 blanks fill the next three. The fifth
  // place gets no padding, so a row with one name is 56 characters before its line end.
  EXPECT_NE(report.find("LAST.ZIP" + std::string(6, ' ') + std::string(42, ' ') + kCrLf),
            std::string::npos);
  EXPECT_NE(report.find(" @0B@A total of@0C@ 1 @0B@files have been downloaded as of 3:45pm\r\n"),
            std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 9), "@PAUSE@\r\n");
  EXPECT_FALSE(fs->hasFile("QUILLBAY.ERR"));
  // The clock counts the time slept: the holds add up to five seconds, with under a tenth of a
  // second to spare for anything else.
  EXPECT_GT(clock.sleptMicros(), 5'000'000);
  EXPECT_LT(clock.sleptMicros(), 5'100'000);
  EXPECT_TRUE(blank);
  EXPECT_EQ(fs->openFiles(), 0);
}

TEST_F(RunSequenceTest, AKeyTypedDuringTheHoldsEndsThemAndSkipsTheFarewell) {
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  fs->setFile("ACTIVITY.001", "hello\r\n" + download("LAST.ZIP"));
  keys = std::make_unique<ScriptedKeys>(clock, 1'000'000);  // a second into the first hold
  EXPECT_EQ(run(), RunSequence::kFinished);
  EXPECT_NE(fs->file("DAILYDL.BBS").find("LAST.ZIP"), std::string::npos);
  EXPECT_FALSE(fs->hasFile("QUILLBAY.ERR"));
  // The hold must last until the key comes and end within a tenth of a second of it, rather than
  // run its full length.
  EXPECT_GE(clock.sleptMicros(), 1'000'000);
  EXPECT_LT(clock.sleptMicros(), 1'100'000);
  EXPECT_FALSE(farewell);
  EXPECT_FALSE(blank);  // the finished screen, until the terminal is given back
  EXPECT_EQ(fs->openFiles(), 0);
}

TEST_F(RunSequenceTest, OnSlowFilesTheTerminalShowsEveryChangeBeforeEachWait) {
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n002\r\n");
  std::string log;
  for (int i = 0; i < 40; ++i) log += download("FILE" + std::to_string(i) + ".ZIP");
  fs->setFile("ACTIVITY.001", log);
  fs->setFile("ACTIVITY.002", "hello\r\n");
  RecordingTerminalSink sink;
  // Wired by hand because run() uses the recording display, and this test needs the bytes that a
  // terminal would receive.
  TerminalPresenter presenter(sink, clock, true, kScreenRows, kScreenColumns);
  Screen screen(presenter, clock, stop, *keys);
  // Each file operation keeps the run waiting a second and a half; the real
  // file system tells the presenter before each, and so does this one.
  FaultyFileSystem slow(*fs);
  TerminalModel terminal;
  // How many of the sink's bytes the model has already taken, so that each byte is replayed once.
  std::size_t taken = 0;
  std::vector<std::string> late;
  int waits = 0;
  slow.beforeEach([&](const FaultyFileSystem::Operation& operation) {
    // This call comes before the comparison because it is the presenter's chance to send what it
    // holds back. A difference that remains afterwards is a change the viewer would miss for the
    // whole wait.
    presenter.beforeWait();
    terminal.take(std::string_view(sink.bytes()).substr(taken));
    taken = sink.bytes().size();
    const std::string differences = terminal.differences(screen.cells());
    if (!differences.empty()) {
      late.push_back(std::string(FaultyFileSystem::kindName(operation.kind)) + " " +
                     operation.name + ": " + differences);
    }
    ++waits;
    // The clock moves on only after the check, so the time of this wait cannot itself make a held
    // change due.
    clock.advanceMicros(1'500'000);
  });
  Ledger ledger(slow, *fs);
  EXPECT_EQ(RunSequence(slow, ledger, clock, stop, screen, errors).run(), RunSequence::kFinished);
  // Without enough waits an empty list of late changes would prove nothing.
  EXPECT_GT(waits, 10);
  // The text after the check is evaluated only when it fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(late.empty()) << late.size() << " waits began with changes held back; the first:\n"
                            << late.front();
}

TEST_F(RunSequenceTest, TwentyFiveLogsEndWithTheClosingPart) {
  std::string config = "DAILYDL\r\n";
  for (int i = 1; i <= 26; ++i) {
    std::string ext = std::to_string(100 + i);
    config += ext + "\r\n";
    std::string log = download("F" + ext + ".ZIP");
    // The 25 logs read give 25 names, five full rows. This 26th name begins a sixth row, which the
    // closing part has to write out.
    if (i == 25) log += download("EXTRA.ZIP");
    fs->setFile("ACTIVITY." + ext, log);
  }
  fs->setFile("QUILLBAY.DAT", config);

  EXPECT_EQ(run(), RunSequence::kFinished);
  const std::string& report = fs->file("DAILYDL.BBS");
  EXPECT_NE(report.find("EXTRA.ZIP" + std::string(5 + 42, ' ') + kCrLf), std::string::npos)
      << "the partial row is written";
  // The total alone would not show this: 26 is the 25 names and EXTRA.ZIP, but also the number of
  // logs listed.
  EXPECT_EQ(report.find("F126.ZIP"), std::string::npos) << "only 25 slots are read";
  EXPECT_NE(report.find("A total of@0C@ 26 @0B@"), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 9), "@PAUSE@\r\n");
}

TEST_F(RunSequenceTest, EmptySlotEndsTheWalkAndRepeatedExtensionsCountTwice) {
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\nA,B,A,,C\r\n");
  fs->setFile("ACTIVITY.A", download("FROMA.ZIP"));
  fs->setFile("ACTIVITY.B", download("FROMB.ZIP"));
  // This log exists, so a walk that stepped over the empty slot would list its name and count 4
  // instead of 3.
  fs->setFile("ACTIVITY.C", download("FROMC.ZIP"));

  EXPECT_EQ(run(), RunSequence::kFinished);
  const std::string& report = fs->file("DAILYDL.BBS");
  // Three names at 14 columns each and one blank place of 14; the fifth place is not padded.
  std::string row = "FROMA.ZIP" + std::string(5, ' ') + "FROMB.ZIP" + std::string(5, ' ') +
                    "FROMA.ZIP" + std::string(5, ' ') + std::string(14, ' ') + kCrLf;
  EXPECT_NE(report.find(header() + row), std::string::npos);
  EXPECT_NE(report.find("A total of@0C@ 3 @0B@"), std::string::npos);
}

TEST_F(RunSequenceTest, SignalStopsTheRunAndKeepsTheEarlierReport) {
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  fs->setFile("DAILYDL.BBS", "older report");
  std::string log;
  for (int i = 0; i < 200; ++i) log += download("N" + std::to_string(i) + ".ZIP");
  fs->setFile("ACTIVITY.001", log);
  // Stop during the scan of the log, once some name rows have been written.
  SignallingScreenOutput signalling(stop, 15, 400);
  Screen screen(signalling, clock, stop, *keys);
  Ledger ledger(*fs, *fs);
  RunSequence sequence(*fs, ledger, clock, stop, screen, errors);
  // The status is 128 plus the signal's number, as shells report a process ended by a signal.
  EXPECT_EQ(sequence.run(), 128 + 15);
  EXPECT_EQ(fs->openFiles(), 0);
  // A stop is not a failure of the run, so nothing is recorded for it.
  EXPECT_FALSE(fs->hasFile("QUILLBAY.ERR"));
  EXPECT_EQ(fs->file("DAILYDL.BBS"), "older report");
  // The configuration, the log and the earlier report; the unfinished new one is gone.
  EXPECT_EQ(fs->fileNames().size(), 3u);
}

TEST_F(RunSequenceTest, AFullDiskIsMetWhileTheLogThatFilledTheBlockIsCurrent) {
  // The header is 253 bytes and a row of five 9-byte names 67, so the report
  // holds 521 bytes after the 20 names of ACTIVITY.001 and 1,057 after the 40
  // of ACTIVITY.002, and the closing part follows the one name of ACTIVITY.003.
  // The report reaches its file 512 bytes at a time, each block once the byte
  // after it is written: block 1 once byte 513 is (in ACTIVITY.001), block 2
  // once byte 1,025 is (in ACTIVITY.002), block 3 in the closing part.
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += download("GAMES.ZIP");
  fs->setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n002\r\n003\r\n");
  fs->setFile("ACTIVITY.001", twenty);
  fs->setFile("ACTIVITY.002", twenty + twenty);
  fs->setFile("ACTIVITY.003", download("GAMES.ZIP"));
  fs->setFile("DAILYDL.BBS", "older report");
  struct Case {
    std::size_t room;
    // With 511 bytes block 1 does not fit. With 515 it fits and leaves 3, and with 1,023 it leaves
    // 511, so both fail at block 2. With 1,100 two blocks leave 76, too few for block 3, which is
    // met in the closing part while ACTIVITY.003 is still the current log.
    const char* extension;  // the log current when the disk is full
  } cases[] = {{511, "001"}, {515, "002"}, {1023, "002"}, {1100, "003"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    // Emptied so that the comparison below sees this case's lines alone.
    fs->setFile("QUILLBAY.ERR", "");
    SmallDisk small(*fs, c.room);
    RoleFileSystem disk(*fs);
    // Only new files go through the small disk. QUILLBAY.ERR is still written to the roomy one, so
    // the failure can be recorded.
    disk.setReplacing(small);
    Screen screen(display, clock, stop, *keys);
    Ledger ledger(disk, *fs);
    EXPECT_EQ(RunSequence(disk, ledger, clock, stop, screen, errors).run(), RunSequence::kRouted);
    // The message names the log that was current, although that log was found and it was the
    // report's write that failed.
    EXPECT_EQ(errFile(),
              errorLines(std::string("QUILLBAY could not find ACTIVITY.") + c.extension));
    EXPECT_EQ(fs->file("DAILYDL.BBS"), "older report");
    EXPECT_EQ(fs->openFiles(), 0);
  }
}

}  // namespace
}  // namespace quillbay
