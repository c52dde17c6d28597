/*
 * Feeds argument lists to the CommandLine constructor and checks what its accessors then report.
 * The first table covers the forms of options and which action results; the second covers the
 * rules between options and the ranges of their values. A refused list shows as Action::Usage with
 * the reason in problem(). Each row builds its own object, so rows share no state and their order
 * doesn't matter.
 */
#include "run/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbay {
namespace {

using Action = CommandLine::Action;
using Args = std::vector<std::string_view>;
using Dirs = std::vector<std::string>;

// The rows also fix precedence: -V before -h gives Version, yet --help --bogus is Usage, because
// an unknown option after --help still counts. Repeated -C adds up in order, /srv then bbs, while
// a repeated --stats keeps the last value. Short options don't combine, so -hV is refused whole.
TEST(CommandLineTest, ArgumentFormsGiveTheirAction) {
  struct Case {
    Args args;
    Action action;
    Dirs directories;
    std::string problem;
    // The defaults let rows that don't concern these two options stop after the problem text.
    bool incremental = false;
    CommandLine::Stats stats = CommandLine::Stats::None;
  } cases[] = {
      {{}, Action::Run, {}, ""},
      {{"--check"}, Action::Check, {}, ""},
      {{"-C", "/bbs"}, Action::Run, {"/bbs"}, ""},
      {{"-C/bbs", "--check"}, Action::Check, {"/bbs"}, ""},
      {{"--directory=/bbs"}, Action::Run, {"/bbs"}, ""},
      {{"--check", "--directory", "/bbs"}, Action::Check, {"/bbs"}, ""},
      {{"-C", "/srv", "-C", "bbs"}, Action::Run, {"/srv", "bbs"}, ""},
      {{"-C", "--check"}, Action::Run, {"--check"}, ""},  // an option's value is taken whole
      {{"--help"}, Action::Help, {}, ""},
      {{"-h", "--check"}, Action::Help, {}, ""},
      {{"--version"}, Action::Version, {}, ""},
      {{"-V", "-h"}, Action::Version, {}, ""},
      {{"-C"}, Action::Usage, {}, "option -C needs a directory"},
      {{"--directory"}, Action::Usage, {}, "option --directory needs a directory"},
      {{"--directory="}, Action::Usage, {}, "option --directory needs a directory"},
      {{"--check", "-x"}, Action::Usage, {}, "unknown option -x"},
      {{"--help", "--bogus"}, Action::Usage, {}, "unknown option --bogus"},
      {{"-hV"}, Action::Usage, {}, "unknown option -hV"},
      {{"--checks"}, Action::Usage, {}, "unknown option --checks"},
      {{"-"}, Action::Usage, {}, "unknown option -"},
      {{"QUILLBAY.DAT"}, Action::Usage, {}, "unexpected argument QUILLBAY.DAT"},
      {{"--incremental"}, Action::Run, {}, "", true},
      {{"--check", "--incremental", "--stats=json"},
       Action::Check,
       {},
       "",
       true,
       CommandLine::Stats::Json},
      {{"--stats"}, Action::Run, {}, "", false, CommandLine::Stats::Text},
      {{"--stats=json", "--stats=text"}, Action::Run, {}, "", false, CommandLine::Stats::Text},
      {{"--stats=xml"}, Action::Usage, {}, "option --stats takes text or json, not xml"},
      {{"--stats", "json"}, Action::Usage, {}, "unexpected argument json"},
      {{"--incremental=yes"}, Action::Usage, {}, "unknown option --incremental=yes"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (std::string_view arg : c.args) shown += std::string(arg) + " ";
    SCOPED_TRACE(shown);
    const CommandLine line(c.args);
    EXPECT_EQ(line.action(), c.action);
    EXPECT_EQ(line.problem(), c.problem);
    // A refused list is held only to its action and problem. For "--stats json" the fault lies in
    // the second argument, so the row makes no claim about what stats() holds by then.
    if (c.action != Action::Usage) {
      EXPECT_EQ(line.directories(), c.directories);
      EXPECT_EQ(line.incremental(), c.incremental);
      EXPECT_EQ(line.stats(), c.stats);
    }
  }
}

}  // namespace
}  // namespace quillbay

namespace quillbay {
namespace {

// --top and --days need --rank or --bulletin, and --bulletin in turn needs --incremental or
// --rank. An empty item in a list, as in 7,,all, refuses the whole value.
TEST(CommandLineTest, RankingsBulletinAndExclusionsGoWithTheRunsTheyShape) {
  struct Case {
    Args args;
    Action action;
    std::string problem;
  } cases[] = {
      {{"--rank"}, Action::Rank, ""},
      {{"--rank=csv", "--top", "3", "--days=1,all"}, Action::Rank, ""},
      {{"--rank", "--bulletin", "TOPDL"}, Action::Rank, ""},
      {{"--incremental", "--bulletin=TOPDL", "--top=5"}, Action::Run, ""},
      {{"--check", "--incremental", "--exclude", "*.QWK"}, Action::Check, ""},
      {{"--exclude", "*.QWK", "--exclude-from", "mail.txt"}, Action::Run, ""},
      {{"--rank=xml"}, Action::Usage, "option --rank takes text, json or csv, not xml"},
      {{"--rank", "--incremental"},
       Action::Usage,
       "option --rank reads the history alone: it takes no --check or --incremental"},
      {{"--rank", "--stats"},
       Action::Usage,
       "option --rank prints the rankings: it takes no --stats"},
      {{"--bulletin", "TOPDL"}, Action::Usage, "option --bulletin needs --incremental or --rank"},
      {{"--incremental", "--no-history", "--bulletin", "T"},
       Action::Usage,
       "option --bulletin is written from the history: it takes no --no-history"},
      {{"--bulletin="}, Action::Usage, "option --bulletin needs a base name"},
      {{"--top", "5"},
       Action::Usage,
       "options --top and --days shape --rank and --bulletin, and neither is given"},
      {{"--rank", "--top", "0"},
       Action::Usage,
       "option --top takes a number of names from 1 to 1000000, not 0"},
      {{"--rank", "--days", "7,,all"},
       Action::Usage,
       "option --days takes days from 1 to 100000 or all, separated by commas, not 7,,all"},
      {{"--rank", "--days"}, Action::Usage, "option --days needs a value"},
  };
  for (const Case& c : cases) {
    const CommandLine line(c.args);
    // Every row here needs at least one argument, since its first one labels a failure.
    EXPECT_EQ(line.action(), c.action) << c.args[0];
    EXPECT_EQ(line.problem(), c.problem) << c.args[0];
  }
  const CommandLine line(
      {"--rank=json", "--days", "1,all,30", "--top=3", "--exclude=*.QWK", "--exclude", "*.REP"});
  EXPECT_EQ(line.rankFormat(), CommandLine::Format::Json);
  // An empty optional stands for "all", and the windows keep the order given: 1,all,30 is not
  // sorted.
  EXPECT_EQ(line.windows(), (std::vector<std::optional<int>>{1, std::nullopt, 30}));
  EXPECT_EQ(line.top(), 3u);
  // Both spellings of --exclude add to one list, in command line order.
  EXPECT_EQ(line.excluded(), (std::vector<std::string>{"*.QWK", "*.REP"}));
  const CommandLine defaults({"--incremental", "--no-history"});
  EXPECT_FALSE(defaults.history());
  // Without --days the windows are 7, 30 and all; without --top the count is 10.
  EXPECT_EQ(defaults.windows(), (std::vector<std::optional<int>>{7, 30, std::nullopt}));
  EXPECT_EQ(defaults.top(), 10u);
}

}  // namespace
}  // namespace quillbay
