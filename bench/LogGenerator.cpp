/*
 * Builds log text line by line in the caller's string and tallies what it wrote, so that a scan's
 * results can be checked against the tally. appendLog repeats appendLine until enough bytes are
 * counted. appendLine draws a kind of line from the shares of the mix, or takes a path of its own
 * for the long and at-sign mixes, and the small append helpers fill in the parts. The random
 * state, the log's clock, the last line end and the counts carry over from line to line. Since all
 * draws come from one sequence, adding, dropping or reordering one changes everything generated
 * after it.
 */
#include "LogGenerator.h"

#include <array>
#include <string_view>

namespace quillbay {

namespace {

// pick reduces a draw by the length of its list, so adding or moving an entry in any of these
// tables changes the log a given seed produces.
constexpr std::array<std::string_view, 12> kFirstNames = {
    "RUTH", "GUS", "MARTA", "DEV", "OLLIE", "PRIYA", "HANK", "JUNE", "TOMAS", "BEA", "WES", "NINA"};
constexpr std::array<std::string_view, 10> kLastNames = {
    "ABERNATHY", "MORALES", "KOWALSKI", "OKAFOR", "LINDQVIST",
    "PARK",      "DUBOIS",  "FERREIRA", "HALE",   "NAKAMURA"};
constexpr std::array<std::string_view, 8> kAreas = {
    "General", "Programming", "Games", "Ham Radio", "For Sale", "Help", "Utilities", "Art"};
constexpr std::array<std::string_view, 5> kProtocols = {"Xmodem", "Xmodem-1K", "Ymodem-G", "Zmodem",
                                                        "Kermit"};
// Each is four bytes long, which appendFileName relies on when it takes 4 from the length to get
// the base.
constexpr std::array<std::string_view, 6> kExtensions = {".ZIP", ".ARJ", ".LZH",
                                                         ".EXE", ".TXT", ".GIF"};
constexpr std::array<std::string_view, 5> kDoors = {"LORD", "TradeWars", "BRE", "Usurper",
                                                    "Solar Realms"};
constexpr std::array<std::string_view, 5> kBauds = {"2400", "9600", "14400", "28800", "33600"};
// Holds no bracket, so a name can't end its own "[...]" early, and no "@", which is left to the
// at-sign mix.
constexpr std::string_view kNameBytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

// The kinds of line, in the order of the shares below.
enum Kind {
  kDownload,
  kUpload,
  kLogOn,
  kLogOff,
  kBulletin,
  kScanned,
  kLeftMessage,
  kReadMessages,
  kFilesListed,
  kFileSearch,
  kDoor,
  kPaged,
  kTerminal,
  // Not a kind but their number: it sizes the rows of kShares, so a new kind goes before it and
  // needs a share in each row.
  kKinds
};

// Shares out of 1000 of each kind, per mix.
// The long-line mix has its own (appendLine).
constexpr std::array<std::array<int, kKinds>, 4> kShares = {{
    {10, 2, 450, 450, 10, 15, 15, 15, 10, 8, 8, 4, 3},
    {50, 10, 170, 170, 60, 110, 120, 120, 60, 40, 50, 25, 15},
    {20, 80, 25, 25, 60, 60, 60, 60, 300, 250, 40, 10, 10},
    {50, 2, 460, 460, 5, 5, 5, 5, 3, 2, 1, 1, 1},
}};
// Words of the long lines.
constexpr std::array<std::string_view, 8> kWords = {"message", "reply",   "quote",  "area",
                                                    "echo",    "netmail", "origin", "tear"};

// The draw in appendLine has no bounds check: it runs from 0 to 999 and stops inside the row only
// because the row's shares add up to 1000.
static_assert([] {
  for (const auto& shares : kShares) {
    int sum = 0;
    for (int share : shares) sum += share;
    if (sum != 1000) return false;
  }
  return true;
}());

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& list, std::uint64_t random) {
  return list[random % N];
}

}  // namespace

std::optional<LogGenerator::Mix> LogGenerator::mixNamed(std::string_view name) {
  if (name == "stamped") return Mix::Stamped;
  if (name == "mixed") return Mix::Mixed;
  if (name == "markers") return Mix::Markers;
  if (name == "heavy") return Mix::Heavy;
  if (name == "long") return Mix::Long;
  if (name == "atsigns") return Mix::AtSigns;
  return std::nullopt;
}

LogGenerator::LogGenerator(std::uint64_t seed, Mix mix) : state_(seed), mix_(mix) {}

// splitmix64: fast, and the same sequence on every host.
std::uint64_t LogGenerator::next() {
  // The state only steps by a constant and the mixing works on a copy, so a seed of 0 serves as
  // well as another. The arithmetic wraps at 64 bits.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The digits come out lowest first and are then copied backwards. Twenty places hold the largest
// 64-bit value, and the do loop gives 0 its one digit. The width is a minimum: at width 2, 7
// becomes "07" and 123 stays "123".
void LogGenerator::appendNumber(std::string& out, std::uint64_t value, int width) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = n; i < width; ++i) out += '0';
  while (n > 0) out += digits[--n];
}

void LogGenerator::appendStamp(std::string& out) {
  // Moves the clock on by 0 to 3 minutes, so neighbouring lines may share a stamp. Months have 28
  // days and years 336, which needs no calendar: minute 40325 is day 28, written "02-01-26 00:05".
  minutes_ += below(4);
  const std::uint64_t day = minutes_ / (24 * 60);
  appendNumber(out, day / 28 % 12 + 1, 2);
  out += '-';
  appendNumber(out, day % 28 + 1, 2);
  out += '-';
  appendNumber(out, (26 + day / (28 * 12)) % 100, 2);
  out += ' ';
  appendNumber(out, minutes_ / 60 % 24, 2);
  out += ':';
  appendNumber(out, minutes_ % 60, 2);
  out += "  ";
}

void LogGenerator::appendCaller(std::string& out) {
  out += pick(kFirstNames, next());
  out += ' ';
  out += pick(kLastNames, next());
}

// A DOS file name of 3 to 12 bytes: a bare base of 3 or 4, or a base of 1 to 8
// and an extension.
void LogGenerator::appendFileName(std::string& out) {
  // After "      * File [" these lengths put the "]" at position 18 to 27, just the range in which
  // reference_scan looks for it. A length of 5 gives a base of 1 and an extension.
  const std::uint64_t length = 3 + below(10);
  const std::uint64_t base = length < 5 ? length : length - 4;
  for (std::uint64_t i = 0; i < base; ++i) out += kNameBytes[below(kNameBytes.size())];
  if (length >= 5) out += pick(kExtensions, next());
}

void LogGenerator::appendArea(std::string& out) {
  out += '[';
  out += pick(kAreas, next());
  out += ']';
}

// A caller's chat transcript of 200 to 2,000 bytes, words and TABs, and in one
// line in four a lone LF inside it (never right before its CR, where it would
// join the next line to it).
void LogGenerator::appendLongLine(std::string& out) {
  appendStamp(out);
  appendCaller(out);
  out += " chat:";
  const std::size_t start = out.size();
  const std::uint64_t length = 200 + below(1800);
  while (out.size() - start < length) {
    out += below(8) == 0 ? '\t' : ' ';
    out += pick(kWords, next());
  }
  // Overwrites a byte, so the length stays as it was. With 300 bytes of text the offset is 0 to
  // 298, which spares the last byte.
  if (below(4) == 0) out[start + below(out.size() - start - 1)] = '\n';
}

void LogGenerator::appendAtSignDownload(std::string& out) {
  out += "      * File [@";
  // The number is the count of downloads before this one, so names differ until it wraps after ten
  // million; the remainder keeps it to seven digits.
  appendNumber(out, counts_.downloads % 10'000'000, 7);
  out += ".ZIP] downloaded, ";
  out += pick(kProtocols, next());
  out += "\r\n";
  ++counts_.downloads;
}

void LogGenerator::appendLine(std::string& out) {
  const std::size_t start = out.size();
  if (mix_ == Mix::AtSigns) {
    appendAtSignDownload(out);
    ++counts_.lines;
    counts_.bytes += out.size() - start;
    return;
  }
  int kind = kDownload;
  if (mix_ == Mix::Long) {
    // One line in two hundred a download, the rest long lines.
    if (below(200) != 0) {
      appendLongLine(out);
      // A lone CR is unambiguous before another long line, which begins with the digit of a stamp.
      crAlone_ = below(10) < 6;
      out += crAlone_ ? "\r" : "\r\n";
      ++counts_.lines;
      counts_.bytes += out.size() - start;
      return;
    }
    // A download begins a line of grep's too: an LF after a lone CR belongs to
    // that CR's line end.
    if (crAlone_) out += '\n';
  } else {
    // Shares out of 1000.
    const auto& shares = kShares[static_cast<std::size_t>(mix_)];
    // Walks the row, taking off each share passed. In the stamped mix a draw of 500 leaves 490,
    // 488, then 38, which is below the 450 of kLogOff.
    for (int draw = static_cast<int>(below(1000)); draw >= shares[kind]; ++kind)
      draw -= shares[kind];
  }
  crAlone_ = false;
  switch (kind) {
    case kDownload:
      out += "      * File [";
      appendFileName(out);
      out += "] downloaded, ";
      out += pick(kProtocols, next());
      ++counts_.downloads;
      break;
    case kUpload:
      out += "      * File [";
      appendFileName(out);
      // The bracketed name is laid out as in a download; with 3 to 12 bytes of name, this word
      // ends at position 27 to 36, where reference_scan tests for it first.
      out += "] UPLOADED, ";
      out += pick(kProtocols, next());
      out += ", ";
      appendNumber(out, 1000 + below(900000), 0);
      out += " bytes";
      ++counts_.uploads;
      break;
    case kLogOn:
      appendStamp(out);
      appendCaller(out);
      out += " logged on, node ";
      appendNumber(out, 1 + below(4), 0);
      out += ", ";
      out += pick(kBauds, next());
      out += " baud";
      break;
    case kLogOff:
      appendStamp(out);
      appendCaller(out);
      out += " logged off, ";
      appendNumber(out, 2 + below(90), 0);
      out += " minutes online";
      break;
    case kBulletin:
      out += "      * Read bulletin ";
      appendNumber(out, 1 + below(12), 0);
      break;
    case kScanned:
      out += "      * Scanned message area ";
      appendArea(out);
      break;
    case kLeftMessage:
      out += "      * Left message to ";
      if (below(3) == 0) {
        out += "ALL";
      } else {
        appendCaller(out);
      }
      out += " in area ";
      appendArea(out);
      break;
    case kReadMessages:
      out += "      * Read ";
      appendNumber(out, 1 + below(60), 0);
      out += " messages in area ";
      appendArea(out);
      break;
    case kFilesListed:
      // Begins with the download marker but is not an entry.
      out += "      * Files listed in area ";
      appendArea(out);
      out += ", ";
      appendNumber(out, below(40), 0);
      out += " new";
      break;
    case kFileSearch:
      // Has a name in brackets, but position 14 holds an "s" and not the "[", so it is no download
      // entry.
      out += "      * File search for [";
      appendFileName(out);
      out += "], ";
      appendNumber(out, below(9), 0);
      out += " found";
      break;
    case kDoor:
      out += "      * Opened door [";
      out += pick(kDoors, next());
      out += ']';
      break;
    case kPaged:
      out += "      * Paged the sysop, no answer";
      break;
    default:
      out += "      * Changed terminal to ";
      out += below(2) == 0 ? "ANSI" : "ASCII";
      break;
  }
  out += "\r\n";
  ++counts_.lines;
  // Measured from the start of the call, so an LF put first to complete the line end before is
  // counted too.
  counts_.bytes += out.size() - start;
}

// The goal is set on the running count and not on the size of out, so out may already hold text.
// The last line may overshoot it, and 0 bytes append nothing.
void LogGenerator::appendLog(std::string& out, std::uint64_t bytes) {
  const std::uint64_t goal = counts_.bytes + bytes;
  while (counts_.bytes < goal) appendLine(out);
}

}  // namespace quillbay
