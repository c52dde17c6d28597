// What the check foresees of a run's commit on real files: for each board, the
// check lists the problem and says that a run would fail, leaves the board as
// it found it, and a run then indeed fails.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "SmallDisk.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry below directory with its bytes, or where a link points.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string name = fs::relative(entry.path(), directory).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else {
      files[name] = entry.is_regular_file() ? readWholeFile(entry.path()) : "(directory)";
    }
  }
  return files;
}

// The scratch directory holds the board in BOARD and a directory RPT that
// anyone may write, for a report kept apart from the board.
struct Board {
  ScratchDir scratch;
  fs::path board() const { return scratch.path() / "BOARD"; }
  fs::path reports() const { return scratch.path() / "RPT"; }
};

TEST(ForeseenFailuresTest, TheCheckForeseesWhatFailsTheCommit) {
  const bool root = ::geteuid() == 0;
  const bool setpriv = fs::exists("/usr/bin/setpriv");
  struct Case {
    const char* what;
    bool asNobody;  // the check and the run work as nobody
    std::string base;
    std::function<bool(const Board&)> prepare;  // false: the host cannot make the board
    std::string problem;                        // in the check's lines
  } cases[] = {
      {"QUILLBAY.POS a symbolic link", false, "DAILYDL",
       [](const Board& b) {
         put(b.reports() / "POS", "");
         fs::create_symlink(b.reports() / "POS", b.board() / "QUILLBAY.POS");
         return true;
       },
       "QUILLBAY.POS: cannot create"},
      {"QUILLBAY.POS read-only", false, "DAILYDL",
       [](const Board& b) {
         put(b.board() / "QUILLBAY.POS", "");
         fs::permissions(b.board() / "QUILLBAY.POS", fs::perms(0444));
         return true;
       },
       "QUILLBAY.POS: cannot create"},
      {"an immutable report", false, "DAILYDL",
       [](const Board& b) {
         put(b.board() / "DAILYDL.BBS", "older report");
         return ProgramRun::of({"chattr", "+i", "DAILYDL.BBS"}, b.board()).status == 0;
       },
       "Operation not permitted"},
      {"the board's directory not writable, the report elsewhere", true, "..\\RPT\\DAILYDL",
       [](const Board& b) {
         put(b.board() / "QUILLBAY.ERR", "");
         fs::permissions(b.board() / "QUILLBAY.ERR", fs::perms(0666));
         return true;
       },
       "QUILLBAY.POS: cannot create"},
      {"an earlier report's group that cannot be given", true, "..\\RPT\\DAILYDL",
       [](const Board& b) {
         put(b.board() / "QUILLBAY.ERR", "");
         fs::permissions(b.board() / "QUILLBAY.ERR", fs::perms(0666));
         put(b.reports() / "DAILYDL.BBS", "older report");
         const group* adm = ::getgrnam("adm");
         const passwd* nobody = ::getpwnam("nobody");
         if (adm == nullptr || nobody == nullptr) return false;
         fs::permissions(b.board(), fs::perms(0777));  // QUILLBAY.POS may be written
         return ::chown((b.reports() / "DAILYDL.BBS").c_str(), nobody->pw_uid, adm->gr_gid) == 0;
       },
       "cannot be given the earlier file's group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asNobody && (!root || !setpriv)) {
      std::cout << "skipped: " << c.what << " needs root and setpriv, to work as nobody\n";
      continue;
    }
    Board b;
    fs::permissions(b.scratch.path(), fs::perms(0755));
    fs::create_directory(b.board());
    fs::create_directory(b.reports());
    fs::permissions(b.reports(), fs::perms(0777));
    put(b.board() / "QUILLBAY.DAT", c.base + kCrLf + "001" + kCrLf);
    put(b.board() / "ACTIVITY.001", "      * File [A.ZIP] sent" + kCrLf);
    if (!c.prepare(b)) {
      std::cout << "skipped: " << c.what << ": the host cannot make that board here\n";
      continue;
    }
    std::vector<std::string> as;
    if (c.asNobody)
      as = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    std::vector<std::string> check = as;
    check.insert(check.end(), {QUILLBAY_BINARY, "--check", "--incremental"});
    std::vector<std::string> run = as;
    run.insert(run.end(), {QUILLBAY_BINARY, "--incremental"});

    const auto before = snapshot(b.scratch.path());
    const ProgramRun checked = ProgramRun::of(check, b.board());
    EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
    EXPECT_NE(checked.out.find(c.problem), std::string::npos) << checked.out;
    const std::string last =
        checked.out.substr(checked.out.rfind('\n', checked.out.size() - 2) + 1);
    EXPECT_TRUE(last.starts_with("a run would fail")) << checked.out;
    EXPECT_EQ(snapshot(b.scratch.path()), before);

    const ProgramRun ran = ProgramRun::of(run, b.board());
    EXPECT_NE(ran.status, 0) << ran.err;
    ProgramRun::of({"chattr", "-i", "DAILYDL.BBS"}, b.board());
  }
}

// On a file system with less room than the report needs, the check says so
// and a run fails; with the room given back, the check foresees a finished run.
TEST(ForeseenFailuresTest, TheCheckComparesTheReportWithTheFreeSpace) {
  ScratchDir scratch;
  SmallDisk disk(scratch.path() / "disk", "256k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs (needs root)";
  const fs::path board = scratch.path() / "disk";
  putBoardOfManyDownloads(board);
  ASSERT_NO_FATAL_FAILURE(fillUp(board / "FILLER"));
  // About 16 KiB free for a report of about 30 KB.
  fs::resize_file(board / "FILLER", fs::file_size(board / "FILLER") - 16 * 1024);

  const ProgramRun tight = ProgramRun::of({QUILLBAY_BINARY, "--check"}, board);
  EXPECT_EQ(tight.status, 1) << tight.out << tight.err;
  EXPECT_NE(tight.out.find("do not fit in the"), std::string::npos) << tight.out;
  EXPECT_NE(tight.out.find("a run would fail"), std::string::npos) << tight.out;
  EXPECT_NE(ProgramRun::of({QUILLBAY_BINARY}, board).status, 0);

  fs::remove(board / "FILLER");
  fs::remove(board / "QUILLBAY.ERR");
  const ProgramRun roomy = ProgramRun::of({QUILLBAY_BINARY, "--check"}, board);
  EXPECT_EQ(roomy.status, 0) << roomy.out << roomy.err;
  EXPECT_NE(roomy.out.find("a run would finish: 2000 downloads in 1 log"), std::string::npos)
      << roomy.out;
}

}  // namespace
}  // namespace quillbay
