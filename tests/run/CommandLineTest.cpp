/*
 * Feeds tables of argument lists to CommandLine and compares what the parsed object reports with
 * the row's expectations. Parsing happens in the constructor, so a row needs one object and then
 * its accessors. Action and problem text are compared for every row, while directories, the
 * incremental flag and the stats format count just for lines that are not usage errors.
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

// The rows also fix precedence: of help and version the first one given wins, so -V -h is Version,
// yet --help --bogus is still Usage because the scan goes on past --help. A repeated -C adds a
// directory, whereas a repeated --stats replaces the earlier format. The format must follow an
// equals sign, which leaves json in "--stats json" as a stray argument.
TEST(CommandLineTest, ArgumentFormsGiveTheirAction) {
  struct Case {
    Args args;
    Action action;
    Dirs directories;
    std::string problem;
    // Rows that stop at the problem text still expect incremental off and no stats.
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
    // A usage error promises nothing about the other values, so the empty directories in those
    // rows are placeholders: --check -x may have set options before -x was met.
    if (c.action != Action::Usage) {
      EXPECT_EQ(line.directories(), c.directories);
      EXPECT_EQ(line.incremental(), c.incremental);
      EXPECT_EQ(line.stats(), c.stats);
    }
  }
}

}  // namespace
}  // namespace quillbay
