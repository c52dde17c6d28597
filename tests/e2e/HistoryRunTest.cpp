// The history, the rankings, the bulletin and the exclusions, by the real
// program: a kill -9 at each step of an incremental run's commit keeps every
// listed download in QUILLBAY.HIS once; --rank reads without a lock and makes
// nothing; the bulletin is a display file quillbay-view shows; excluded names
// leave the report and stay in the history; what stands in QUILLBAY.HIS's place
// or is damaged ends the run before it writes anything.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";

std::string entry(const std::string& name) {
  return "      * File [" + name + "] downloaded by JOHN SMITH 19200 bps" + kCrLf;
}

using Counts = std::map<std::string, int>;

class HistoryRunTest : public ::testing::Test {
 protected:
  HistoryRunTest() { fresh(); }

  void fresh() const {
    for (const auto& left : fs::directory_iterator(board.path())) fs::remove_all(left.path());
    put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
    put("ACTIVITY.001", "");
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(board.path() / name, std::ios::binary) << bytes;
  }
  void append(const std::vector<std::string>& names) const {
    std::ofstream log(board.path() / "ACTIVITY.001", std::ios::binary | std::ios::app);
    for (const std::string& name : names) log << entry(name);
  }
  std::string file(const std::string& name) const { return readWholeFile(board.path() / name); }
  ProgramRun quillbay(std::vector<std::string> arguments, std::vector<std::string> before = {}) {
    before.push_back(QUILLBAY_BINARY);
    before.insert(before.end(), arguments.begin(), arguments.end());
    return ProgramRun::of(before, board.path());
  }
  // The names a report lists, with how often.
  static void count(const std::string& report, Counts& times) {
    std::istringstream words(report);
    for (std::string word; words >> word;) {
      if (word.ends_with(".ZIP") || word.ends_with(".QWK")) ++times[word];
    }
  }
  // The run that QUILLBAY.POS names as the last that stood, as SQL text.
  std::string stoodRun() const {
    const std::string positions = file("QUILLBAY.POS");
    const std::size_t at = positions.find("stood run=");
    return at == std::string::npos ? "''" : "'" + positions.substr(at + 10, 16) + "'";
  }
  // The downloads of the nights that stand (confirmed, or pending from the run
  // that QUILLBAY.POS names), by name, read with SQLite itself.
  Counts history() const { return history("n.state = 'done' OR n.run = " + stoodRun()); }
  Counts history(const std::string& where) const {
    Counts counts;
    sqlite3* db = nullptr;
    const std::string path = (board.path() / "QUILLBAY.HIS").string();
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::string sql =
        "SELECT d.name, sum(d.count) FROM download d JOIN night n ON n.id = d.night WHERE " +
        std::string(where) + " GROUP BY d.name";
    sqlite3_exec(
        db, sql.c_str(),
        [](void* into, int, char** values, char**) {
          (*static_cast<Counts*>(into))[values[0]] = std::stoi(values[1]);
          return 0;
        },
        &counts, nullptr);
    sqlite3_close(db);
    return counts;
  }

  // The nights that stand.
  int standingNights() const {
    return static_cast<int>(
        rows("SELECT count(*) FROM night WHERE state = 'done' OR run = " + stoodRun()).at(0));
  }
  // The first column of each row of sql, as numbers.
  std::vector<std::int64_t> rows(const std::string& sql) const {
    std::vector<std::int64_t> values;
    sqlite3* db = nullptr;
    const std::string path = (board.path() / "QUILLBAY.HIS").string();
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(
                  db, sql.c_str(),
                  [](void* into, int, char** row, char**) {
                    static_cast<std::vector<std::int64_t>*>(into)->push_back(
                        row[0] ? std::stoll(row[0]) : 0);
                    return 0;
                  },
                  &values, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    return values;
  }
  // A run killed as it is about to put its report in place (the second
  // rename: the first puts QUILLBAY.POS's pending lines in place).
  ProgramRun killedBeforeItsReport() {
    return quillbay({"--incremental"},
                    {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", "/dev/null", "-e",
                     "trace=renameat", "-e", "inject=renameat:signal=KILL:when=2"});
  }

  ScratchDir board;
};

// strace stops the second run with SIGKILL as it enters the chosen call, the
// Nth of its kind: each write, flush, rename and removal of the database, its
// journal, QUILLBAY.POS, the report and the bulletin. Then a last run settles.
// Across the reports put in place each download is listed once, and the
// history holds each once, whatever the killed run left.
TEST_F(HistoryRunTest, AKillAtEachStepOfTheCommitKeepsEachDownloadOnceInTheHistory) {
  if (!straceMayTrace()) GTEST_SKIP() << "strace is not installed or may not trace here";
  int kills = 0;
  for (const char* call : {"pwrite64", "fdatasync", "fsync", "renameat", "unlink"}) {
    for (int when = 1;; ++when) {
      SCOPED_TRACE(std::string(call) + ":when=" + std::to_string(when));
      fresh();
      append({"A1.ZIP", "A2.ZIP"});
      ASSERT_EQ(quillbay({"--incremental", "--bulletin", "TOPDL"}).status, 0);
      Counts listed;
      count(file("DAILYDL.BBS"), listed);
      const std::string first = file("DAILYDL.BBS");

      append({"B1.ZIP", "B2.ZIP", "B1.ZIP"});
      const ProgramRun killed =
          quillbay({"--incremental", "--bulletin", "TOPDL"},
                   {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", "/dev/null", "-e",
                    std::string("trace=") + call, "-e",
                    std::string("inject=") + call + ":signal=KILL:when=" + std::to_string(when)});
      if (killed.status == 0) break;  // every call of this kind was tried
      ASSERT_EQ(killed.status, 128 + 9) << killed.err;
      ++kills;
      if (file("DAILYDL.BBS") != first) count(file("DAILYDL.BBS"), listed);

      append({"C1.ZIP"});
      const ProgramRun last = quillbay({"--incremental", "--bulletin", "TOPDL"});
      ASSERT_EQ(last.status, 0) << last.err;
      count(file("DAILYDL.BBS"), listed);
      const Counts expected{
          {"A1.ZIP", 1}, {"A2.ZIP", 1}, {"B1.ZIP", 2}, {"B2.ZIP", 1}, {"C1.ZIP", 1}};
      EXPECT_EQ(listed, expected);
      EXPECT_EQ(history(), expected);
      EXPECT_EQ(history("n.state = 'pending' AND n.run <> " + stoodRun()), Counts{});
      EXPECT_EQ(namesIn(board.path()),
                (std::set<std::string>{"ACTIVITY.001", "DAILYDL.BBS", "QUILLBAY.DAT",
                                       "QUILLBAY.HIS", "QUILLBAY.POS", "TOPDL.BBS"}));
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(kills, 10);
}

// A night stands once QUILLBAY.POS names its run: a run killed before its
// report got in place leaves a night that never counts, even when it listed
// nothing, and so does one whose QUILLBAY.POS is then lost; one whose report
// stood is counted when QUILLBAY.POS is lost, and after runs without the
// history. A QUILLBAY.POS of an earlier
// version, which names no run, confirms the pending night whose positions it
// holds.
TEST_F(HistoryRunTest, ANightStandsOnceQuillbayPosNamesItsRun) {
  if (!straceMayTrace()) GTEST_SKIP() << "strace is not installed or may not trace here";
  append({"A.ZIP"});
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  EXPECT_EQ(standingNights(), 1);
  EXPECT_EQ(rows("SELECT count(*) FROM night WHERE state = 'pending'").at(0), 1);
  // A run without the history leaves the night standing.
  ASSERT_EQ(quillbay({"--incremental", "--no-history"}).status, 0);
  EXPECT_EQ(standingNights(), 1);
  EXPECT_NE(quillbay({"--rank=json"}).out.find("\"nights\":1"), std::string::npos);
  ASSERT_EQ(killedBeforeItsReport().status, 128 + 9);  // nothing new to list
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  EXPECT_EQ(standingNights(), 2);
  // The next run settled every earlier night: only its own waits.
  EXPECT_EQ(rows("SELECT count(*) FROM night WHERE state = 'pending'").at(0), 1);

  append({"B.ZIP"});
  ASSERT_EQ(killedBeforeItsReport().status, 128 + 9);
  fs::remove(board.path() / "QUILLBAY.POS");
  const ProgramRun lost = quillbay({"--incremental"});
  ASSERT_EQ(lost.status, 0) << lost.err;
  EXPECT_NE(lost.err.find("QUILLBAY.POS is missing"), std::string::npos) << lost.err;
  Counts listed;
  count(file("DAILYDL.BBS"), listed);
  EXPECT_EQ(listed, (Counts{{"B.ZIP", 1}}));
  EXPECT_EQ(history(), (Counts{{"A.ZIP", 1}, {"B.ZIP", 1}}));
  EXPECT_EQ(standingNights(), 3);

  // An earlier version's QUILLBAY.POS and pending night: its positions alone.
  const std::string positions = file("QUILLBAY.POS");
  const std::string plain = positions.substr(0, positions.find("stood run="));
  rows("UPDATE night SET positions = '" + plain + "' WHERE state = 'pending'");
  put("QUILLBAY.POS", plain);
  append({"C.ZIP"});
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  EXPECT_EQ(history(), (Counts{{"A.ZIP", 1}, {"B.ZIP", 1}, {"C.ZIP", 1}}));
  EXPECT_EQ(standingNights(), 4);
}

// A reader holds the history while a run records its night: the run waits for
// it, within its busy timeout, and then commits; readers see the night after.
TEST_F(HistoryRunTest, ARunWaitsForAReaderOfTheHistory) {
  append({"A.ZIP"});
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  append({"B.ZIP"});
  sqlite3* reader = nullptr;
  const std::string path = (board.path() / "QUILLBAY.HIS").string();
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // A read transaction holds the shared lock until it ends.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM night", nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
  });
  const auto started = std::chrono::steady_clock::now();
  const ProgramRun run = quillbay({"--incremental"});
  const auto waited = std::chrono::steady_clock::now() - started;
  release.join();
  sqlite3_close(reader);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  EXPECT_EQ(history(), (Counts{{"A.ZIP", 1}, {"B.ZIP", 1}}));
}

TEST_F(HistoryRunTest, RankReadsTheHistoryWithoutALockAndCreatesNothing) {
  // No history: the empty object.
  const ProgramRun empty = quillbay({"--rank=json", "--days", "7,all"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out,
            "{\"last_night\":null,\"windows\":[{\"days\":7,\"from\":null,\"to\":null,\"nights\":0,"
            "\"downloads\":0,\"distinct\":0,\"top\":[]},{\"days\":null,\"from\":null,\"to\":null,"
            "\"nights\":0,\"downloads\":0,\"distinct\":0,\"top\":[]}]}\n");
  EXPECT_EQ(namesIn(board.path()), (std::set<std::string>{"ACTIVITY.001", "QUILLBAY.DAT"}));

  append({"OLD.ZIP"});
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);  // the board's past
  append({"games.zip", "GAMES.ZIP", "news.txt", "B.ZIP", "A.ZIP", "\x82T\x82.ZIP"});
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  const std::set<std::string> before = namesIn(board.path());
  // Another run holds the board: --rank does not wait for it.
  const int dir = ::open(board.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(dir, LOCK_EX), 0);
  const ProgramRun ranked = quillbay({"--rank=json", "--top", "3", "--days=1,all"});
  ::close(dir);
  ASSERT_EQ(ranked.status, 0) << ranked.err;
  EXPECT_EQ(namesIn(board.path()), before);
  const nlohmann::json rankings = nlohmann::json::parse(ranked.out);
  const std::string today = rankings["last_night"];
  const nlohmann::json day = rankings["windows"][0];
  EXPECT_EQ(day["from"], today);
  EXPECT_EQ(day["nights"], 1);
  EXPECT_EQ(day["downloads"], 6);
  EXPECT_EQ(day["distinct"], 5);
  // Ranks 1, 2, 2 and the cut at three names by name; the log's spellings one
  // name in upper case, code page 437 decoded.
  EXPECT_EQ(day["top"], nlohmann::json::parse(R"([{"rank":1,"name":"GAMES.ZIP","downloads":2},
      {"rank":2,"name":"A.ZIP","downloads":1},{"rank":2,"name":"B.ZIP","downloads":1}])"));
  const nlohmann::json all = rankings["windows"][1];
  EXPECT_TRUE(all["days"].is_null());
  EXPECT_EQ(all["nights"], 2);
  EXPECT_EQ(all["downloads"], 7);

  const ProgramRun csv = quillbay({"--rank=csv", "--top=1", "--days", "1"});
  EXPECT_EQ(csv.out,
            "days,from,to,rank,name,downloads\n1," + today + "," + today + ",1,GAMES.ZIP,2\n");
  const ProgramRun other = quillbay({"--rank=json", "--days=all", "--exclude", "g*"});
  EXPECT_NE(other.out.find("\"name\":\"\u00e9T\u00e9.ZIP\""), std::string::npos) << other.out;
  EXPECT_EQ(other.out.find("GAMES.ZIP"), std::string::npos);
}

TEST_F(HistoryRunTest, ExcludedNamesLeaveTheReportAndItsFiguresButStayInTheHistory) {
  put("mail.txt", "# mail packets" + kCrLf + "*.qwk" + kCrLf + kCrLf + "@*\n");
  append({"A.ZIP", "BOARD.QWK", "@CLS@X.ZIP", "board.qwk", "B.ZIP"});
  const ProgramRun run =
      quillbay({"--incremental", "--exclude-from", "mail.txt", "--exclude", "B.*", "--stats=json"});
  ASSERT_EQ(run.status, 0) << run.err;
  Counts listed;
  count(file("DAILYDL.BBS"), listed);
  EXPECT_EQ(listed, (Counts{{"A.ZIP", 1}}));
  EXPECT_NE(file("DAILYDL.BBS").find("@0C@ 1 @0B@files"), std::string::npos);
  EXPECT_EQ(run.err, "") << "no warning about an excluded @ name";
  const nlohmann::json stats = nlohmann::json::parse(run.out);
  EXPECT_EQ(stats["downloads"], 1);
  EXPECT_EQ(stats["logs"][0]["downloads"], 1);
  EXPECT_EQ(stats["logs"][0]["excluded"], 4);
  EXPECT_EQ(history(), (Counts{{"A.ZIP", 1}, {"@CLS@X.ZIP", 1}, {"B.ZIP", 1}, {"BOARD.QWK", 2}}));

  const ProgramRun check = quillbay({"--check", "--incremental", "--exclude", "*.QWK"});
  EXPECT_NE(check.out.find("history: "), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("readable"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("0 downloads, 0 excluded"), std::string::npos) << check.out;
}

TEST_F(HistoryRunTest, TheBulletinIsADisplayFileThatQuillbayViewShows) {
  append({"GAMES.ZIP", "GAMES.ZIP", "NEWS.TXT"});
  ASSERT_EQ(quillbay({"--incremental", "--bulletin", "TOPDL"}).status, 0);
  append({"GAMES.ZIP", "@0E@.ZIP"});
  const ProgramRun run = quillbay({"--incremental", "--bulletin=topdl", "--days", "7"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string bulletin = file("TOPDL.BBS");
  EXPECT_TRUE(bulletin.starts_with("@CLS@ @NOSTOP@\r\n"));
  EXPECT_TRUE(bulletin.ends_with("@PAUSE@\r\n"));
  const ProgramRun shown =
      ProgramRun::of({QUILLBAY_VIEW_BINARY, "--color=never", "TOPDL.BBS"}, board.path());
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("Last 7 days"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("1. GAMES.ZIP"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("1. @0E@.ZIP"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\u2588"), std::string::npos) << "a bar of the chart";
  std::istringstream lines(shown.out);
  for (std::string line; std::getline(lines, line);) {
    // UTF-8: count the characters, not the bytes.
    std::size_t columns = 0;
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
    EXPECT_LE(columns, 79u) << line;
  }

  // With --rank, from the history alone; a usage error where no history is kept.
  fs::remove(board.path() / "TOPDL.BBS");
  EXPECT_EQ(quillbay({"--rank", "--bulletin", "TOPDL"}).status, 0);
  EXPECT_TRUE(fs::exists(board.path() / "TOPDL.BBS"));
  const std::set<std::string> before = namesIn(board.path());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bulletin", "NEWDL"},
        std::vector<std::string>{"--incremental", "--no-history", "--bulletin", "NEWDL"}}) {
    EXPECT_EQ(quillbay(args).status, 2);
  }
  // The report's own name is refused before anything is written; the failure
  // is recorded.
  const std::string report = file("DAILYDL.BBS");
  const ProgramRun same = quillbay({"--incremental", "--bulletin", "DAILYDL"});
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.err.find("it is the report's name"), std::string::npos) << same.err;
  EXPECT_EQ(file("DAILYDL.BBS"), report);
  std::set<std::string> recorded = before;
  recorded.insert("QUILLBAY.ERR");
  EXPECT_EQ(namesIn(board.path()), recorded);
}

TEST_F(HistoryRunTest, WhatStandsInPlaceOfTheHistoryOrADamagedOneEndsTheRunBeforeItWrites) {
  append({"A.ZIP"});
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  const std::string positions = file("QUILLBAY.POS");
  const std::string database = file("QUILLBAY.HIS");
  append({"B.ZIP"});

  struct Case {
    const char* what;
    std::function<void()> plant;
    std::function<void()> remove;
  };
  const fs::path his = board.path() / "QUILLBAY.HIS";
  const fs::path journal = board.path() / "QUILLBAY.HIS-journal";
  const Case cases[] = {
      {"a damaged database", [&] { put("QUILLBAY.HIS", "not a database, though long enough"); },
       [&] { put("QUILLBAY.HIS", database); }},
      {"a link",
       [&] {
         fs::rename(his, board.path() / "elsewhere");
         fs::create_symlink("elsewhere", his);
       },
       [&] {
         fs::remove(his);
         fs::rename(board.path() / "elsewhere", his);
       }},
      {"a FIFO as the journal", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0); },
       [&] { fs::remove(journal); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const std::set<std::string> before = namesIn(board.path());
    const std::string report = file("DAILYDL.BBS");
    const ProgramRun run = quillbay({"--incremental"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("QUILLBAY.HIS"), std::string::npos) << run.err;
    EXPECT_EQ(file("DAILYDL.BBS"), report);
    EXPECT_EQ(file("QUILLBAY.POS"), positions);
    EXPECT_EQ(namesIn(board.path()), before);
    // The check fails, and foresees a run that ends with status 2.
    const ProgramRun check = quillbay({"--check", "--incremental", "--stats=json"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("\"status\":2"), std::string::npos) << check.out;
    EXPECT_EQ(quillbay({"--rank"}).status, 2);
    // Without the history the run goes on as before.
    EXPECT_EQ(quillbay({"--incremental", "--no-history", "--check"}).status, 0);
    c.remove();
  }
  EXPECT_EQ(file("QUILLBAY.HIS"), database);

  // QUILLBAY.POS missing: the last night's positions stand; damaged: the
  // cause says that deleting it takes them from the history.
  fs::remove(board.path() / "QUILLBAY.POS");
  const ProgramRun missing = quillbay({"--incremental"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_NE(missing.err.find("QUILLBAY.POS is missing"), std::string::npos) << missing.err;
  Counts listed;
  count(file("DAILYDL.BBS"), listed);
  EXPECT_EQ(listed, (Counts{{"B.ZIP", 1}}));
  EXPECT_EQ(history(), (Counts{{"A.ZIP", 1}, {"B.ZIP", 1}}));
  put("QUILLBAY.POS", "damaged");
  const ProgramRun damaged = quillbay({"--incremental"});
  EXPECT_EQ(damaged.status, 2);
  EXPECT_NE(damaged.err.find("deleting QUILLBAY.POS takes the positions that QUILLBAY.HIS"),
            std::string::npos)
      << damaged.err;
}

}  // namespace
}  // namespace quillbay
