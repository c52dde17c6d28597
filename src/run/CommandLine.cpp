/*
 * Turns the arguments into settings and one action in two steps. The constructor's loop reads them
 * from left to right and stores each option's value. After it, choose() checks the combination and
 * settles the action. Every refusal goes through fail(), which sets Action::Usage; the loop and
 * choose() both stop on that, so the first problem found is the one told.
 */
#include "run/CommandLine.h"

#include <utility>

namespace quillbay {

CommandLine::CommandLine(const std::vector<std::string_view>& arguments) {
  bool check = false;
  bool rank = false;
  bool ranked = false;         // --top or --days given
  Action shown = Action::Run;  // Help or Version, whichever came first
  // The body moves i on as well when an option takes the next argument as its value. A wrong
  // argument wins over --help even when it comes later, since the loop reads on after --help.
  for (std::size_t i = 0; i < arguments.size() && action_ != Action::Usage; ++i) {
    const std::string_view arg = arguments[i];
    if (arg == "--help" || arg == "-h") {
      if (shown == Action::Run) shown = Action::Help;
    } else if (arg == "--version" || arg == "-V") {
      if (shown == Action::Run) shown = Action::Version;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--incremental") {
      incremental_ = true;
    } else if (arg == "--stats" || arg == "--stats=text") {
      stats_ = Stats::Text;
    } else if (arg == "--stats=json") {
      stats_ = Stats::Json;
    } else if (arg.starts_with("--stats=")) {
      // The accepted spellings are matched above, so only an unknown format gets here; 8 is the
      // length of "--stats=".
      fail("option --stats takes text or json, not " + std::string(arg.substr(8)));
    } else if (arg == "--no-history") {
      history_ = false;
    } else if (arg == "--rank" || arg == "--rank=text") {
      rank = true;
      rankFormat_ = Format::Text;
    } else if (arg == "--rank=json") {
      rank = true;
      rankFormat_ = Format::Json;
    } else if (arg == "--rank=csv") {
      rank = true;
      rankFormat_ = Format::Csv;
    } else if (arg.starts_with("--rank=")) {
      fail("option --rank takes text, json or csv, not " + std::string(arg.substr(7)));
    } else if (arg == "--bulletin" || arg.starts_with("--bulletin=")) {
      // "--bulletin=" reads as an empty value, which must be refused here because an empty
      // bulletin_ means that none was asked for. When value() itself failed, its own message
      // stays.
      if (value(arguments, i, "--bulletin", bulletin_) && bulletin_.empty())
        fail("option --bulletin needs a base name");
    } else if (arg == "--exclude" || arg.starts_with("--exclude=")) {
      std::string pattern;
      if (value(arguments, i, "--exclude", pattern)) excluded_.push_back(pattern);
    } else if (arg == "--exclude-from" || arg.starts_with("--exclude-from=")) {
      std::string file;
      if (value(arguments, i, "--exclude-from", file)) exclusionFiles_.push_back(file);
    } else if (arg == "--top" || arg.starts_with("--top=")) {
      std::string text;
      if (value(arguments, i, "--top", text)) readTop(text);
      ranked = true;
    } else if (arg == "--days" || arg.starts_with("--days=")) {
      std::string text;
      if (value(arguments, i, "--days", text)) readDays(text);
      ranked = true;
    } else if (arg == "-C" || arg == "--directory") {
      if (i + 1 == arguments.size()) {
        fail("option " + std::string(arg) + " needs a directory");
      } else {
        // The next argument is the directory whatever it looks like, even "--check".
        addDirectory(arg, arguments[++i]);
      }
    } else if (arg.starts_with("--directory=")) {
      addDirectory("--directory", arg.substr(12));
    } else if (arg.starts_with("-C")) {
      // Must stand after the exact "-C" and before the test for "-", which would call it unknown.
      // "-C/bbs" gives "/bbs".
      addDirectory("-C", arg.substr(2));
    } else if (arg.starts_with("-")) {
      fail("unknown option " + std::string(arg));
    } else {
      fail("unexpected argument " + std::string(arg));
    }
  }
  choose(check, rank, ranked, shown);
}

void CommandLine::choose(bool check, bool rank, bool ranked, Action shown) {
  if (action_ == Action::Usage) return;
  if (shown != Action::Run) {
    action_ = shown;
    return;
  }
  // The first rule broken gives the message. --check goes with --incremental, and with neither
  // --rank nor --check the action stays Run.
  if (rank && (check || incremental_)) {
    fail("option --rank reads the history alone: it takes no --check or --incremental");
  } else if (rank && stats_ != Stats::None) {
    fail("option --rank prints the rankings: it takes no --stats");
  } else if (!bulletin_.empty() && !rank && !incremental_) {
    fail("option --bulletin needs --incremental or --rank");
  } else if (!bulletin_.empty() && !history_) {
    fail("option --bulletin is written from the history: it takes no --no-history");
  } else if (ranked && !rank && bulletin_.empty()) {
    fail("options --top and --days shape --rank and --bulletin, and neither is given");
  } else if (rank) {
    action_ = Action::Rank;
  } else if (check) {
    action_ = Action::Check;
  }
}

void CommandLine::addDirectory(std::string_view option, std::string_view directory) {
  if (directory.empty()) {
    fail("option " + std::string(option) + " needs a directory");
  } else {
    directories_.emplace_back(directory);
  }
}

// The caller has matched option either alone or followed by "=", so a longer argument must hold
// its value after that sign: "--top=5" gives "5". Otherwise i moves to the next argument, so the
// loop does not read the value as an option.
bool CommandLine::value(const std::vector<std::string_view>& arguments, std::size_t& i,
                        std::string_view option, std::string& into) {
  const std::string_view arg = arguments[i];
  if (arg.size() > option.size()) {
    into.assign(arg.substr(option.size() + 1));
    return true;
  }
  if (i + 1 == arguments.size()) {
    fail("option " + std::string(option) + " needs a value");
    return false;
  }
  into.assign(arguments[++i]);
  return true;
}

namespace {

// A whole number from 1 to most, or nothing.
std::optional<int> count(std::string_view text, int most) {
  // Nine digits at most keep n within a 32-bit int, so the sum below cannot overflow before the
  // range is checked.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > most) return std::nullopt;
  return n;
}

constexpr int kMostNames = 1000000;
constexpr int kMostDays = 100000;

}  // namespace

void CommandLine::readTop(const std::string& text) {
  const std::optional<int> n = count(text, kMostNames);
  if (!n) {
    fail("option --top takes a number of names from 1 to " + std::to_string(kMostNames) + ", not " +
         text);
    return;
  }
  top_ = static_cast<std::size_t>(*n);
}

void CommandLine::readDays(const std::string& text) {
  // Collected aside, so that a bad item leaves windows_ as it was. "7,30,all" gives 7, 30 and an
  // empty optional for all time. An empty item, as after the comma in "7,", is refused by count().
  std::vector<std::optional<int>> windows;
  std::string_view rest = text;
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (item == "all") {
      windows.emplace_back();
    } else if (const std::optional<int> days = count(item, kMostDays)) {
      windows.emplace_back(*days);
    } else {
      fail("option --days takes days from 1 to " + std::to_string(kMostDays) +
           " or all, separated by commas, not " + text);
      return;
    }
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  windows_ = std::move(windows);
}

// A second call would replace the first message, so callers stop once one has failed.
void CommandLine::fail(std::string problem) {
  action_ = Action::Usage;
  problem_ = std::move(problem);
}

}  // namespace quillbay
