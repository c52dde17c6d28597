// What the real program leaves behind when a run ends badly: killed at any
// moment, or on a full disk. The earlier report stays whole until a complete
// new one takes its place, and QUILLBAY.ERR records start on lines of their own.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "RunFiles.h"
#include "SmallDisk.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";
const std::string kEarlier = "an earlier report" + kCrLf;

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool isTemporary(const std::string& name) {
  return name.rfind(".quillbay-", 0) == 0 && name.size() > 14 &&
         name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// A log of about 30 MiB: one download entry in every seven lines.
void writeLargeLog(const fs::path& path) {
  std::ofstream log(path, std::ios::binary);
  std::string block;
  for (int i = 0; i < 7000; ++i) {
    if (i % 7 == 0) {
      char entry[64];
      std::snprintf(entry, sizeof entry, "      * File [F%07d.ZIP] downloaded (ZMODEM)\r\n", i);
      block += entry;
    } else {
      block += "06-15-94 08:01 JOHN DOE read a message in MAIN about nothing much\r\n";
    }
  }
  while (log.tellp() < (30 << 20)) log << block;
}

TEST(SurvivingFilesTest, KillNineDuringTheScanLeavesTheEarlierOrTheNewReport) {
  ScratchDir board;
  put(board.path() / "QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  writeLargeLog(board.path() / "ACTIVITY.001");
  const fs::path report = board.path() / "DAILYDL.BBS";

  // One run to learn how long the scan takes and what the new report holds: it
  // is in place before the closing hold, where the run is killed.
  auto started = std::chrono::steady_clock::now();
  pid_t pid = ProgramRun::start({QUILLBAY_BINARY}, board.path());
  ASSERT_GT(pid, 0);
  while (!fs::exists(report)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto scan = std::chrono::steady_clock::now() - started;
  ::kill(pid, SIGKILL);
  ProgramRun::waitFor(pid);
  const std::string complete = readWholeFile(report);
  ASSERT_EQ(complete.substr(complete.size() - 9), "@PAUSE@" + kCrLf);
  const std::set<std::string> boardNames = namesIn(board.path());

  // Kills at random moments over one and a half scans.
  std::mt19937 random(20261224);
  std::uniform_int_distribution<long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(scan).count() * 3 / 2);
  int earlier = 0;
  int replaced = 0;
  int strays = 0;
  const int samples = 30;
  for (int i = 0; i < samples; ++i) {
    put(report, kEarlier);
    pid = ProgramRun::start({QUILLBAY_BINARY}, board.path());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(pid, SIGKILL);
    ProgramRun::waitFor(pid);

    const std::string left = readWholeFile(report);
    // A run that started in a later minute has other clock texts.
    const bool isComplete = withoutClockTexts(left) == withoutClockTexts(complete);
    EXPECT_TRUE(left == kEarlier || isComplete)
        << "sample " << i << ": " << left.size() << " bytes";
    earlier += left == kEarlier;
    replaced += isComplete;
    // The next run removes what a killed one left: never more than one.
    int temporaries = 0;
    for (const std::string& name : namesIn(board.path())) {
      if (boardNames.count(name)) continue;
      EXPECT_TRUE(isTemporary(name)) << name;
      ++temporaries;
    }
    EXPECT_LE(temporaries, 1);
    strays += temporaries;
  }
  RecordProperty(
      "scan_ms",
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(scan).count()));
  RecordProperty("earlier", earlier);
  RecordProperty("replaced", replaced);
  RecordProperty("samples_with_a_leftover", strays);
  EXPECT_EQ(earlier + replaced, samples);
}

// What a directory holds: each entry's kind and bytes, or a link's target.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      entries[name] = "file " + readWholeFile(entry.path());
    } else {
      entries[name] = "other";
    }
  }
  return entries;
}

TEST(SurvivingFilesTest, PlantedNamesAreNeverWrittenThrough) {
  const char* const noExtensions = "QUILLBAY.DAT is missing ACTIVITY log extension(s)";
  enum Plant {
    ReportLink,
    ReportDangling,
    ErrLink,
    ErrDangling,
    ReportHardLink,
    DatHardLink,
    LogHardLink,
    BaseIsALog,
    BaseIsTheFirstLog
  };
  struct Case {
    const char* name;
    Plant plant;
    const char* config;
    int status;
    const char* message;  // the record QUILLBAY.ERR gains; nullptr: none
  } cases[] = {
      {"report a link to a file outside", ReportLink, "DAILYDL\r\n001\r\n", 1, noExtensions},
      {"report a dangling link", ReportDangling, "DAILYDL\r\n001\r\n", 1, noExtensions},
      {"QUILLBAY.ERR a link to a file outside", ErrLink, "DAILYDL\r\n001,MIA\r\n", 2, nullptr},
      {"QUILLBAY.ERR a dangling link", ErrDangling, "DAILYDL\r\n001,MIA\r\n", 2, nullptr},
      {"report a hard link to a file outside", ReportHardLink, "DAILYDL\r\n001\r\n", 0, nullptr},
      {"report a hard link to QUILLBAY.DAT", DatHardLink, "DAILYDL\r\n001\r\n", 1, noExtensions},
      {"report a hard link to a log", LogHardLink, "DAILYDL\r\n001\r\n", 1, noExtensions},
      {"report base and a later extension name a log", BaseIsALog, "ACTIVITY\r\n001,BBS\r\n", 1,
       noExtensions},
      {"report base and the first extension name a log", BaseIsTheFirstLog, "ACTIVITY\r\nBBS\r\n",
       1, noExtensions},
  };
  // Every board runs at once: the finishing one holds for five seconds.
  struct Board {
    ScratchDir board;
    ScratchDir outside;
    std::map<std::string, std::string> boardBefore;
    std::map<std::string, std::string> outsideBefore;
    pid_t pid = -1;
  };
  std::vector<std::unique_ptr<Board>> boards;
  for (const Case& c : cases) {
    auto b = std::make_unique<Board>();
    const fs::path& dir = b->board.path();
    const fs::path target = b->outside.path() / "target";
    const fs::path missing = b->outside.path() / "missing";
    put(target, "a file outside the board" + kCrLf);
    put(dir / "QUILLBAY.DAT", c.config);
    put(dir / "activity.001", "      * File [ONE.ZIP] downloaded" + kCrLf);
    put(dir / "activity.bbs", "      * File [TWO.ZIP] downloaded" + kCrLf);
    switch (c.plant) {
      case ReportLink:
        fs::create_symlink(target, dir / "dailydl.bbs");
        break;
      case ReportDangling:
        fs::create_symlink(missing, dir / "dailydl.bbs");
        break;
      case ErrLink:
        fs::create_symlink(target, dir / "QUILLBAY.ERR");
        break;
      case ErrDangling:
        fs::create_symlink(missing, dir / "quillbay.err");
        break;
      case ReportHardLink:
        fs::create_hard_link(target, dir / "dailydl.bbs");
        break;
      case DatHardLink:
        fs::create_hard_link(dir / "QUILLBAY.DAT", dir / "dailydl.bbs");
        break;
      case LogHardLink:
        fs::create_hard_link(dir / "activity.001", dir / "DAILYDL.BBS");
        break;
      case BaseIsALog:
      case BaseIsTheFirstLog:
        break;
    }
    b->boardBefore = snapshot(dir);
    b->outsideBefore = snapshot(b->outside.path());
    b->pid = ProgramRun::start({QUILLBAY_BINARY}, dir);
    boards.push_back(std::move(b));
  }
  for (std::size_t i = 0; i < boards.size(); ++i) {
    const Case& c = cases[i];
    Board& b = *boards[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(b.pid < 0 ? -1 : ProgramRun::waitFor(b.pid), c.status);
    EXPECT_EQ(snapshot(b.outside.path()), b.outsideBefore) << "nothing outside the board changes";
    std::map<std::string, std::string> after = snapshot(b.board.path());
    std::map<std::string, std::string> expected = b.boardBefore;
    if (c.message) {
      const std::string errors = after.count("QUILLBAY.ERR") ? after.at("QUILLBAY.ERR") : "none";
      EXPECT_TRUE(errors.starts_with("file ") && isRecord(errors.substr(5), c.message)) << errors;
      expected["QUILLBAY.ERR"] = errors;
    }
    if (c.plant == ReportHardLink) {
      // The rename gives the report's name a new file; the other link keeps
      // the old one.
      EXPECT_TRUE(after["dailydl.bbs"].ends_with("@PAUSE@" + kCrLf)) << after["dailydl.bbs"];
      expected["dailydl.bbs"] = after["dailydl.bbs"];
    }
    EXPECT_EQ(after, expected);
  }
}

// A chain of directories deeper than PATH_MAX below a scratch directory, made
// and removed one level at a time; the test process works in its deepest one
// while it exists.
class DeepDirectory {
 public:
  explicit DeepDirectory(const fs::path& top) {
    saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    levels_.push_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (depth_ <= 5000) {
      ::mkdirat(levels_.back(), kPart.c_str(), 0755);
      levels_.push_back(
          ::openat(levels_.back(), kPart.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      depth_ += kPart.size() + 1;
    }
    entered_ = ::fchdir(levels_.back()) == 0;
  }
  ~DeepDirectory() {
    if (saved_ >= 0 && ::fchdir(saved_) == 0) ::close(saved_);
    // The deepest directory's files, then each directory from its parent.
    for (const auto& entry : namesHere()) ::unlinkat(levels_.back(), entry.c_str(), 0);
    for (std::size_t i = levels_.size() - 1; i > 0; --i) {
      ::close(levels_[i]);
      ::unlinkat(levels_[i - 1], kPart.c_str(), AT_REMOVEDIR);
    }
    ::close(levels_[0]);
  }
  bool entered() const { return entered_; }
  std::size_t depth() const { return depth_; }
  std::set<std::string> namesHere() const {
    std::set<std::string> names;
    int fd = ::openat(levels_.back(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = ::fdopendir(fd);
    while (const dirent* entry = ::readdir(stream)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(stream);
    return names;
  }

 private:
  inline static const std::string kPart = std::string(200, 'd');
  std::vector<int> levels_;
  std::size_t depth_ = 0;
  int saved_ = -1;
  bool entered_ = false;
};

TEST(SurvivingFilesTest, RunsInAWorkingDirectoryDeeperThanPathMax) {
  ScratchDir scratch;
  DeepDirectory deep(scratch.path());
  ASSERT_TRUE(deep.entered());
  ASSERT_GT(deep.depth(), 4096u);
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  put("activity.001", "      * File [ONE.ZIP] downloaded" + kCrLf);
  put("dailydl.bbs", kEarlier);

  // A run that fails on its second log, then one that finishes.
  ProgramRun failing = ProgramRun::of({QUILLBAY_BINARY}, ".");
  EXPECT_EQ(failing.status, 1) << failing.err;
  EXPECT_TRUE(isRecord(readWholeFile("QUILLBAY.ERR"), "QUILLBAY could not find ACTIVITY.002"));
  EXPECT_EQ(readWholeFile("dailydl.bbs"), kEarlier);

  put("ACTIVITY.002", "      * File [TWO.ZIP] downloaded" + kCrLf);
  ProgramRun finishing = ProgramRun::of({QUILLBAY_BINARY}, ".");
  EXPECT_EQ(finishing.status, 0) << finishing.err;
  const std::string report = readWholeFile("dailydl.bbs");
  EXPECT_NE(report.find("ONE.ZIP       TWO.ZIP"), std::string::npos) << report;
  EXPECT_TRUE(report.ends_with("@PAUSE@" + kCrLf));
  EXPECT_EQ(deep.namesHere(), (std::set<std::string>{"QUILLBAY.DAT", "QUILLBAY.ERR", "activity.001",
                                                     "ACTIVITY.002", "dailydl.bbs"}));
}

TEST(SurvivingFilesTest, FullDiskKeepsTheEarlierReportAndStartsTheNextRecordOnItsOwnLine) {
  ScratchDir scratch;
  SmallDisk disk(scratch.path() / "disk", "256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
  const fs::path board = scratch.path() / "disk";
  putBoardOfManyDownloads(board);
  put(board / "DAILYDL.BBS", kEarlier);
  // The error log ends 60 bytes before the end of its page, so the next record
  // needs a page the full disk does not have.
  const std::string olderErrors = std::string(4096 - 60 - 2, 'o') + kCrLf;
  put(board / "QUILLBAY.ERR", olderErrors);
  ASSERT_NO_FATAL_FAILURE(fillUp(board / "FILLER"));
  const std::set<std::string> names = namesIn(board);

  // The report cannot be written: the LogScan route, whose record may be torn
  // by the same full disk (then the route fails and the status is 2).
  ProgramRun full = ProgramRun::of({QUILLBAY_BINARY}, board);
  EXPECT_TRUE(full.status == 1 || full.status == 2) << full.status << " " << full.err;
  EXPECT_EQ(readWholeFile(board / "DAILYDL.BBS"), kEarlier);
  EXPECT_EQ(namesIn(board), names) << "no temporary file is left";
  const std::string message = "QUILLBAY could not find ACTIVITY.001";
  std::string errors = readWholeFile(board / "QUILLBAY.ERR");
  ASSERT_EQ(errors.compare(0, olderErrors.size(), olderErrors), 0);
  const std::string torn = errors.substr(olderErrors.size());
  EXPECT_TRUE(startsARecord(torn, message)) << torn;
  RecordProperty("torn_record_bytes", std::to_string(torn.size()));

  // With room again, the next failed run's record starts on a line of its own.
  fs::remove(board / "FILLER");
  fs::remove(board / "ACTIVITY.001");
  ProgramRun next = ProgramRun::of({QUILLBAY_BINARY}, board);
  EXPECT_EQ(next.status, 1) << next.err;
  EXPECT_EQ(readWholeFile(board / "DAILYDL.BBS"), kEarlier);
  errors = readWholeFile(board / "QUILLBAY.ERR");
  std::string after = errors.substr(olderErrors.size() + torn.size());
  if (torn.empty() || isRecord(torn, message)) {
    EXPECT_TRUE(isRecord(after, "QUILLBAY.DAT is missing ACTIVITY log extension(s)")) << after;
  } else {
    EXPECT_EQ(after.compare(0, 2, kCrLf), 0) << after;
    EXPECT_TRUE(isRecord(after.substr(2), "QUILLBAY.DAT is missing ACTIVITY log extension(s)"))
        << after;
  }
}

}  // namespace
}  // namespace quillbay
