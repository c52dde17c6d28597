// The history in a real database file: nights recorded, settled and ranked.
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "history/HistoryFile.h"
#include "history/HistoryNights.h"
#include "history/NightRecorder.h"
#include "history/RankingQuery.h"
#include "host/Failure.h"
#include "tests/e2e/ProgramRun.h"

namespace quillbay {
namespace {

// Each test works in its own scratch directory, and record() and rank() open the database anew on
// each call, so what is ranked has been through the file.
class HistoryTest : public ::testing::Test {
 protected:
  std::string path() const { return (dir_.path() / "QUILLBAY.HIS").string(); }

  // Records a night of the given downloads ("ACTIVITY.001" names them all).
  void record(const std::string& date, const std::vector<std::string>& names,
              const std::string& run, bool confirm = true) {
    // The handle closes when record() returns, before a later rank() opens the same file.
    auto file = HistoryFile::openForWriting(path());
    NightRecorder night(*file);
    file->begin();
    night.begin({date, "23:59:00"});
    night.setLog("ACTIVITY.001");
    for (const std::string& name : names) night.addName(name);
    // The positions text is stored with the night under its run; pending() and lastNight() hand it
    // back later.
    night.finish(run, "positions of " + run);
    // Without confirmation the night stays pending under its run. Confirming takes a second
    // transaction, apart from the one the night was written in.
    if (!confirm) return;
    file->begin();
    HistoryNights(*file).confirm(run);
    file->commit();
  }

  Rankings rank(const std::vector<std::optional<int>>& windows, std::size_t top,
                RankingQuery::Nights nights = RankingQuery::Nights::Standing,
                const Exclusions& exclusions = Exclusions(), int chart = 0,
                std::size_t namesInMemory = RankingQuery::kNamesInMemory) {
    // A window is a number of days, or no value for all time. A small namesInMemory makes the
    // query leave its in-memory path even for a handful of names.
    auto file = HistoryFile::openForReading(path());
    return RankingQuery(*file, exclusions, nights, "", namesInMemory).rank(windows, top, chart);
  }

  // The same name n times stands for n downloads of that file.
  static std::vector<std::string> many(const std::string& name, int n) {
    return std::vector<std::string>(static_cast<std::size_t>(n), name);
  }

  ScratchDir dir_;
};

// The left side is taken by value, so the list being built is extended and handed back while the
// right side stays untouched.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Puts rank, name and count in one string, as in "1 A.ZIP 3; ", so a single comparison checks all
// three and the order.
std::string shown(const std::vector<RankedName>& top) {
  std::string text;
  for (const RankedName& n : top)
    text += std::to_string(n.rank) + " " + n.name + " " + std::to_string(n.downloads) + "; ";
  return text;
}

TEST_F(HistoryTest, RanksShareEqualCountsAndTheCutIsBrokenByName) {
  // This date lies inside the seven days ending 2027-01-04, yet OLD.ZIP is missing from the
  // figures below: the first night recorded counts for all time alone.
  record("2027-01-01", {"OLD.ZIP"}, "r0");  // the board's past
  record("2027-01-04",
         many("b.zip", 3) + many("A.ZIP", 3) + many("c.zip", 2) + many("D.ZIP", 2) +
             many("E.ZIP", 2) + many("F.ZIP", 1),
         "r1");
  const Rankings r = rank({7}, 5);
  ASSERT_EQ(r.windows.size(), 1u);
  // Two names with 3 downloads share rank 1, so the next rank is 3. Names given in lower case come
  // back in upper case.
  EXPECT_EQ(shown(r.windows[0].top), "1 A.ZIP 3; 1 B.ZIP 3; 3 C.ZIP 2; 3 D.ZIP 2; 3 E.ZIP 2; ");
  // The totals cover F.ZIP too, though only five names are listed: 3 + 3 + 2 + 2 + 2 + 1 = 13.
  EXPECT_EQ(r.windows[0].distinct, 6u);
  EXPECT_EQ(r.windows[0].downloads, 13u);
}

TEST_F(HistoryTest, WindowsEndWithTheLastNightAndThePastCountsForAllTimeAlone) {
  record("2026-12-01", many("PAST.ZIP", 9), "r0");
  record("2026-12-28", {"A.ZIP"}, "r1");  // one day before the 7-day window
  record("2026-12-29", many("B.ZIP", 2), "r2");
  record("2027-01-04", many("A.ZIP", 2), "r3");
  // Asks for a week, a single day and all time at once; the windows come back in that order.
  const Rankings r = rank({7, 1, std::nullopt}, 10);
  EXPECT_EQ(r.lastNight, "2027-01-04");
  const RankWindow& week = r.windows[0];
  EXPECT_EQ(week.from, "2026-12-29");
  EXPECT_EQ(week.to, "2027-01-04");
  EXPECT_EQ(week.nights, 2u);
  // A.ZIP has 2 and not 3, because its download of 12-28 falls a day before the window.
  EXPECT_EQ(shown(week.top), "1 A.ZIP 2; 1 B.ZIP 2; ");
  EXPECT_EQ(r.windows[1].from, "2027-01-04");
  EXPECT_EQ(shown(r.windows[1].top), "1 A.ZIP 2; ");
  const RankWindow& all = r.windows[2];
  EXPECT_FALSE(all.days);
  EXPECT_EQ(all.from, "2026-12-01");
  EXPECT_EQ(all.nights, 4u);
  // The past is included here: 9 + 1 + 2 + 2 = 14 over four nights.
  EXPECT_EQ(all.downloads, 14u);
  EXPECT_EQ(shown(all.top), "1 PAST.ZIP 9; 2 A.ZIP 3; 3 B.ZIP 2; ");
}

// Ranks the same nights twice, once within the default limit on names held and once with a limit
// of two, and expects equal results from both paths.
TEST_F(HistoryTest, WindowsOfMoreNamesThanTheQueryHoldsRankAlike) {
  record("2026-12-01", many("PAST.ZIP", 9), "r0");
  record("2026-12-28", many("A.ZIP", 4) + many("d.zip", 1), "r1");
  record("2026-12-29", many("B.ZIP", 2) + many("C.ZIP", 3) + many("E.ZIP", 1), "r2");
  record("2027-01-04", many("a.zip", 2) + many("E.ZIP", 1) + many("F.ZIP", 1), "r3");
  Exclusions exclusions;
  exclusions.add("F*");
  // Thirty days ending 01-04 begin on 12-06, so PAST.ZIP is outside both windows. B.ZIP and E.ZIP
  // tie at 2 for the last of the three places, and B.ZIP takes it by name.
  const Rankings held = rank({30, 7}, 3, RankingQuery::Nights::Standing, exclusions);
  // Each window holds more than two names: SQLite groups them.
  const Rankings grouped = rank({30, 7}, 3, RankingQuery::Nights::Standing, exclusions, 0, 2);
  ASSERT_EQ(held.windows.size(), 2u);
  EXPECT_EQ(shown(held.windows[0].top), "1 A.ZIP 6; 2 C.ZIP 3; 3 B.ZIP 2; ");
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(shown(grouped.windows[i].top), shown(held.windows[i].top));
    EXPECT_EQ(grouped.windows[i].downloads, held.windows[i].downloads);
    EXPECT_EQ(grouped.windows[i].distinct, held.windows[i].distinct);
    EXPECT_EQ(grouped.windows[i].nights, held.windows[i].nights);
  }
  // A 6, B 2, C 3, D 1 and E 2 make 14 downloads of five names; F.ZIP is excluded. The week lacks
  // D.ZIP, which leaves four.
  EXPECT_EQ(held.windows[0].downloads, 14u);
  EXPECT_EQ(held.windows[0].distinct, 5u);
  EXPECT_EQ(held.windows[1].distinct, 4u);
}

TEST_F(HistoryTest, ExcludedNamesAreNeitherRankedNorCountedButStayInTheHistory) {
  record("2027-01-03", {"X"}, "r0");
  record("2027-01-04", many("MAIL.QWK", 5) + many("GAMES.ZIP", 2) + many("NEWS.TXT", 1), "r1");
  Exclusions exclusions;
  exclusions.add("*.qwk");
  exclusions.add("news.*");
  const Rankings r = rank({7, std::nullopt}, 10, RankingQuery::Nights::Standing, exclusions, 2);
  EXPECT_EQ(shown(r.windows[0].top), "1 GAMES.ZIP 2; ");
  EXPECT_EQ(r.windows[0].downloads, 2u);
  EXPECT_EQ(r.windows[0].distinct, 1u);
  EXPECT_EQ(r.windows[1].downloads, 3u);  // X, from the past, and GAMES.ZIP
  ASSERT_EQ(r.days.size(), 2u);
  // The chart leaves out excluded names as the windows do: 2 for the last night, not 8.
  EXPECT_EQ(r.days[1].downloads, 2u);
  // Ranking again without exclusions brings the names back, which shows that they are filtered
  // when read and not when recorded.
  EXPECT_EQ(shown(rank({7}, 10).windows[0].top), "1 MAIL.QWK 5; 2 GAMES.ZIP 2; 3 NEWS.TXT 1; ");
}

// Follows one pending night through its life: hidden from an ordinary ranking, counted with
// WithPending or when its own run is given as the standing one, then discarded. A second pending
// night is confirmed instead.
TEST_F(HistoryTest, APendingNightCountsForItsOwnRunAndTheRunThatStoodUntilItIsSettled) {
  const std::string r1 = "00000000000000b1";
  record("2027-01-03", {"A.ZIP"}, "r0");
  record("2027-01-04", many("B.ZIP", 4), r1, false);
  // The four downloads of B.ZIP are still pending, so only A.ZIP of the first night counts.
  EXPECT_EQ(rank({7, std::nullopt}, 10).windows[1].downloads, 1u);
  EXPECT_EQ(rank({7, std::nullopt}, 10).lastNight, "2027-01-03");
  EXPECT_EQ(rank({std::nullopt}, 10, RankingQuery::Nights::WithPending).windows[0].downloads, 5u);
  // With r1 as the standing run its pending night counts, giving 1 + 4 = 5 and moving the last
  // night to 01-04. Any other run sees the 1 that was there before.
  for (const auto& [standing, downloads, last] :
       {std::tuple{r1, 5u, "2027-01-04"},
        std::tuple{std::string("00000000000000b2"), 1u, "2027-01-03"}}) {
    auto file = HistoryFile::openForReading(path());
    const Rankings r = RankingQuery(*file, Exclusions(), RankingQuery::Nights::Standing, standing)
                           .rank({7, std::nullopt}, 10, 2);
    EXPECT_EQ(r.windows[1].downloads, downloads);
    EXPECT_EQ(r.windows[1].nights, downloads == 5u ? 2u : 1u);
    // The week lacks the first night's single download, hence one less than all time: 4 or 0.
    EXPECT_EQ(r.windows[0].downloads, downloads - 1);
    EXPECT_EQ(r.lastNight, last);
    EXPECT_EQ(r.days.back().downloads, downloads - 1);
  }
  {
    auto file = HistoryFile::openForWriting(path());
    HistoryNights nights(*file);
    const std::vector<HistoryNights::Pending> pending{{r1, "positions of " + r1}};
    EXPECT_EQ(nights.pending(), pending);
    // A pending night without its run's pending lines gives no positions.
    EXPECT_EQ(nights.lastNight(), (HistoryNights::Last{"positions of r0", false}));
    file->begin();
    // Discarding removes the night for good: even WithPending then finds only A.ZIP.
    nights.discard(r1);
    file->commit();
    EXPECT_TRUE(nights.pending().empty());
  }
  EXPECT_EQ(rank({std::nullopt}, 10, RankingQuery::Nights::WithPending).windows[0].downloads, 1u);
  record("2027-01-05", many("B.ZIP", 2), "r2", false);
  {
    // The night is confirmed through a newly opened file, so its pending state and positions must
    // have been kept in the database.
    auto file = HistoryFile::openForWriting(path());
    file->begin();
    HistoryNights(*file).confirm("r2");
    file->commit();
    EXPECT_EQ(HistoryNights(*file).lastNight(), (HistoryNights::Last{"positions of r2", false}));
  }
  EXPECT_EQ(shown(rank({std::nullopt}, 10).windows[0].top), "1 B.ZIP 2; 2 A.ZIP 1; ");
}

TEST_F(HistoryTest, AnAbandonedNightLeavesNothingAndNoFileStaysBesideTheDatabase) {
  record("2027-01-03", {"A.ZIP"}, "r0");
  {
    auto file = HistoryFile::openForWriting(path());
    NightRecorder night(*file);
    file->begin();
    night.begin({"2027-01-04", "01:00:00"});
    night.setLog("ACTIVITY.001");
    night.addName("B.ZIP");
    // Abandoning stands in place of finish(), and no commit() follows. The block then closes the
    // file before the directory is listed.
    night.abandon();
    EXPECT_TRUE(HistoryNights(*file).pending().empty());
  }
  EXPECT_EQ(rank({std::nullopt}, 10, RankingQuery::Nights::WithPending).windows[0].downloads, 1u);
  // A journal left beside the database would show up here as a second name.
  EXPECT_EQ(namesIn(dir_.path()), std::set<std::string>{"QUILLBAY.HIS"});
}

TEST_F(HistoryTest, AnEmptyOrMissingHistoryRanksNothing) {
  // Opening a missing history for reading gives null and creates nothing, while opening it for
  // writing creates the file.
  EXPECT_EQ(HistoryFile::openForReading(path()), nullptr);
  EXPECT_TRUE(namesIn(dir_.path()).empty());
  // The handle is dropped at once, leaving a database with no nights in it.
  HistoryFile::openForWriting(path());
  const Rankings r = rank({7, std::nullopt}, 10, RankingQuery::Nights::Standing, Exclusions(), 14);
  EXPECT_EQ(r.lastNight, "");
  ASSERT_EQ(r.windows.size(), 2u);
  EXPECT_EQ(r.windows[0].from, "");
  EXPECT_TRUE(r.windows[1].top.empty());
  // Fourteen days were asked for, but with no last night to end on the chart is empty and not a
  // row of zeros.
  EXPECT_TRUE(r.days.empty());
}

TEST_F(HistoryTest, WhatIsNoDatabaseOfThisSchemaOrNoRegularFileIsRefused) {
  // Tries the file at path() for reading and for writing. Both must throw a Failure that names the
  // file, so a null result or a quiet success fails the test.
  const auto refused = [&](const char* why) {
    for (bool write : {false, true}) {
      try {
        if (write) {
          HistoryFile::openForWriting(path());
        } else {
          HistoryFile::openForReading(path());
        }
        ADD_FAILURE() << why << " was opened";
      } catch (const Failure& failure) {
        EXPECT_NE(failure.operation().find("QUILLBAY.HIS"), std::string::npos) << why;
        EXPECT_EQ(failure.hostPath(), path()) << why;
      }
    }
  };
  std::ofstream(path()) << "QUILLBAY.POS is no database, and neither is this";
  refused("a text file");
  std::filesystem::remove(path());
  // A missing file reads as null, but a link that leads nowhere must be refused.
  std::filesystem::create_symlink("elsewhere.db", path());
  refused("a dangling link");
  std::filesystem::remove(path());
  // Opening a FIFO can block until its other end is opened, so a missing check may show up as a
  // hang rather than a failure.
  ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0);
  refused("a FIFO");
  std::filesystem::remove(path());
  {
    sqlite3* other = nullptr;
    sqlite3_open(path().c_str(), &other);
    // This is a real SQLite database that even has a table called night, so neither the file
    // format nor the table name is enough to accept it.
    sqlite3_exec(other, "CREATE TABLE night (id); PRAGMA user_version = 7", nullptr, nullptr,
                 nullptr);
    sqlite3_close(other);
  }
  refused("a database of another schema");
  std::filesystem::remove(path());
  // SQLite keeps its rollback journal under this name. With a FIFO there, opening for writing must
  // fail before the database file itself is created.
  ASSERT_EQ(::mkfifo((path() + "-journal").c_str(), 0600), 0);
  EXPECT_THROW(HistoryFile::openForWriting(path()), Failure);
  EXPECT_FALSE(std::filesystem::exists(path()));
}

}  // namespace
}  // namespace quillbay
