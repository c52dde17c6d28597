/*
 * Turns a Rankings value into the bulletin's display lines and writes them to a file. lines()
 * builds the header and the banner and, when there is a last night, has addWindows() set the
 * ranking windows side by side and addChart() draw the bars between them. Colour codes take bytes
 * but no columns, so padding is worked out from the shown text, not from the coded string. write()
 * passes the lines to the TextWriter and stops there; the file is put in place by a separate
 * commit().
 */
#include "history/BulletinWriter.h"

#include <algorithm>

#include "history/CivilDate.h"
#include "host/Glyph.h"
#include "report/Banner.h"

namespace quillbay {

namespace {

constexpr std::string_view kTitle = "@0E@";
constexpr std::string_view kDates = "@0B@";
constexpr std::string_view kRule = "@09@";
constexpr std::string_view kRank = "@0F@";
constexpr std::string_view kName = "@0A@";
constexpr std::string_view kFigure = "@0B@";
constexpr std::string_view kBar = "@0A@";

constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kGap = 2;
constexpr std::size_t kLeastColumn = 24;
constexpr int kChartRows = 8;  // each row shows two steps: a lower half block, then a full one
constexpr std::size_t kBarWidth = 3;
// Six columns for the number and one space before the first bar; the axis and the day numbers are
// indented by the same amount to stay under the bars.
constexpr std::size_t kLabelWidth = 7;

// Text that already fills width comes back uncut; the test also keeps the unsigned subtraction
// from wrapping round.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// date must be text that CivilDate::parse() accepts. An empty string is not, and lines() adds the
// windows and the chart only when lastNight is set.
std::string shortDate(const std::string& date) { return CivilDate::parse(date)->shortDate(); }

// A name as the bulletin shows it, padded to width columns: each "@" followed
// by the name's colour code, so no code can start or end inside it.
std::string shownName(std::string_view name, std::size_t width) {
  std::string text;
  for (char c : name) {
    // Where char is signed, bytes from 128 up would compare as less than 32 and be shown as "?";
    // the cast lets them through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '@') {
      // "A@B" becomes "A@@0A@B": the pair "@@" encloses nothing and "@0A@" is a whole code, so
      // three columns are shown.
      text += '@';
      text += kName;
    } else {
      text += byte < 32 || byte == 127 ? '?' : c;
    }
  }
  // The padding counts the bytes of name, not of text, because the inserted codes show nothing.
  return text + std::string(width > name.size() ? width - name.size() : 0, ' ');
}

// The words bring their own leading space, and 0 takes the plural: "0 files", "1 file".
std::string counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + (n == 1 ? one : many);
}

// One window as a column of lines, each exactly width columns wide.
std::vector<std::string> column(const RankWindow& window, std::size_t width, std::size_t rows,
                                std::size_t rankWidth) {
  std::vector<std::string> lines;
  lines.push_back(std::string(kTitle) +
                  left(window.days ? "Last " + counted(static_cast<std::uint64_t>(*window.days),
                                                       " day", " days")
                                   : std::string("All time"),
                       width));
  lines.push_back(std::string(kDates) +
                  left(shortDate(window.from) + " to " + shortDate(window.to), width));
  lines.push_back(std::string(kRule) + std::string(width, Glyph::kSingleHorizontal));
  // What is left for the count after the rank, ". " and the name: with width 24 and rankWidth 1
  // that is 24 - 1 - 2 - 12 = 9 columns.
  const std::size_t countWidth = width - rankWidth - 2 - kNameWidth;
  for (std::size_t i = 0; i < rows; ++i) {
    // A window with fewer names than the longest one is filled with blank lines, so that the
    // closing rules and totals of neighbouring windows stay level.
    if (i >= window.top.size()) {
      lines.push_back(std::string(width, ' '));
      continue;
    }
    const RankedName& name = window.top[i];
    lines.push_back(std::string(kRank) + right(std::to_string(name.rank), rankWidth) + ". " +
                    std::string(kName) + shownName(name.name, kNameWidth) + std::string(kFigure) +
                    right(std::to_string(name.downloads), countWidth));
  }
  lines.push_back(std::string(kRule) + std::string(width, Glyph::kSingleHorizontal));
  lines.push_back(std::string(kFigure) +
                  left(counted(window.downloads, " download", " downloads"), width));
  lines.push_back(std::string(kFigure) + left(counted(window.distinct, " file", " files"), width));
  lines.push_back(std::string(kFigure) + left(counted(window.nights, " night", " nights"), width));
  return lines;
}

std::size_t digits(std::uint64_t n) { return std::to_string(n).size(); }

void addWindows(std::vector<std::string>& lines, const Rankings& rankings) {
  // One width for every column: the widest rank, name, count and figure fit.
  std::size_t rankWidth = 1;
  std::size_t width = kLeastColumn;
  std::size_t rows = 0;
  for (const RankWindow& window : rankings.windows) {
    rows = std::max(rows, window.top.size());
    for (const RankedName& name : window.top) {
      rankWidth = std::max(rankWidth, digits(name.rank));
      // Rank, ". ", name, at least one space and the count: rank 3 with 12345 downloads needs 1 +
      // 2 + 12 + 1 + 5 = 21 columns, so the least width of 24 stands.
      width = std::max(width, digits(name.rank) + 2 + kNameWidth + 1 + digits(name.downloads));
    }
    // 10 is the length of " downloads".
    width = std::max(width, digits(window.downloads) + 10);
  }
  // One column goes to the space that starts each line.
  width = std::min(width, BulletinWriter::kWidth - 1);
  // n columns with gaps between them take n * (width + kGap) - kGap, so one gap is added to the
  // room before dividing: width 24 gives 80 / 26 = 3 columns a row, width 25 gives 80 / 27 = 2.
  const std::size_t perRow =
      std::max<std::size_t>(1, (BulletinWriter::kWidth - 1 + kGap) / (width + kGap));
  for (std::size_t first = 0; first < rankings.windows.size(); first += perRow) {
    std::vector<std::vector<std::string>> columns;
    for (std::size_t i = first; i < std::min(first + perRow, rankings.windows.size()); ++i)
      columns.push_back(column(rankings.windows[i], width, rows, rankWidth));
    lines.emplace_back(" ");
    // column() returns rows + 7 lines whatever its window holds, so the first column's size is a
    // valid bound for its neighbours too.
    for (std::size_t row = 0; row < columns.front().size(); ++row) {
      std::string line = " ";
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) line += std::string(kGap, ' ');
        line += columns[c][row];
      }
      while (line.size() > 1 && line.back() == ' ') line.pop_back();
      lines.push_back(line);
    }
  }
}

void addChart(std::vector<std::string>& lines, const Rankings& rankings) {
  // Beyond this point front() and back() exist and the axis length cannot wrap below zero.
  if (rankings.days.empty()) return;
  std::uint64_t most = 0;
  for (const DayDownloads& day : rankings.days) most = std::max(most, day.downloads);
  lines.emplace_back(" ");
  lines.push_back(std::string(kTitle) + " Downloads per day, " +
                  shortDate(rankings.days.front().date) + " to " +
                  shortDate(rankings.days.back().date));
  // A day's height in half rows: any download shows at least one.
  std::vector<std::uint64_t> steps;
  for (const DayDownloads& day : rankings.days) {
    const std::uint64_t full = static_cast<std::uint64_t>(kChartRows) * 2;
    // Scaled to 16 steps and rounded to the nearest: with most 40, 10 downloads give (160 + 20) /
    // 40 = 4 steps, and 1 download rounds to 0 and is raised to 1. When most is 0 every day takes
    // the first branch, so nothing is divided by it.
    steps.push_back(day.downloads == 0
                        ? 0
                        : std::max<std::uint64_t>(1, (day.downloads * full + most / 2) / most));
  }
  for (int row = 0; row < kChartRows; ++row) {
    // The step that fills this row's upper half: 16 in the top row, 2 in the bottom one. A day of
    // 5 steps has full blocks where top is 2 and 4 and a lower half block where it is 6.
    const std::uint64_t top = static_cast<std::uint64_t>(kChartRows - row) * 2;
    std::string line = std::string(kFigure) +
                       right(row == 0                ? std::to_string(most)
                             : row == kChartRows - 1 ? "0"
                                                     : "",
                             kLabelWidth - 1) +
                       " " + std::string(kBar);
    // The blank tail is cut afterwards without a size check, because the "@" that ends kBar stops
    // the loop even when the row has no bar.
    for (std::size_t d = 0; d < steps.size(); ++d) {
      const char glyph = steps[d] >= top       ? Glyph::kFullBlock
                         : steps[d] == top - 1 ? Glyph::kLowerHalfBlock
                                               : ' ';
      line += std::string(d > 0 ? kGap : 0, ' ') + std::string(kBarWidth, glyph);
    }
    while (line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  // Each day takes a bar and a gap, less the gap after the last: 14 days give 14 * 5 - 2 = 68
  // columns.
  lines.push_back(std::string(kRule) + std::string(kLabelWidth, ' ') +
                  std::string(steps.size() * (kBarWidth + kGap) - kGap, Glyph::kSingleHorizontal));
  std::string days = std::string(kDates) + std::string(kLabelWidth, ' ');
  for (std::size_t d = 0; d < rankings.days.size(); ++d) {
    const int day = CivilDate::parse(rankings.days[d].date)->day();
    days += std::string(d > 0 ? kGap : 0, ' ') + right(std::to_string(day), kBarWidth);
  }
  lines.push_back(days);
}

}  // namespace

std::string BulletinWriter::fileName(std::string_view base) {
  std::string name(base);
  name += ".BBS";
  return name;
}

std::vector<std::string> BulletinWriter::lines(const Rankings& rankings) {
  std::vector<std::string> lines;
  lines.emplace_back("@CLS@ @NOSTOP@");
  lines.push_back(std::string(kRule) + std::string(kWidth, Glyph::kDoubleHorizontal));
  lines.push_back(std::string(kTitle) + " The most downloaded files " +
                  (rankings.lastNight.empty() ? std::string("(no night yet)")
                                              : "up to " + shortDate(rankings.lastNight)) +
                  " on: @0F@ @BBS@");
  lines.push_back(std::string(kRule) + std::string(kWidth, Glyph::kSingleHorizontal));
  // Without a last night the bulletin is still complete, with its header, "(no night yet)" and the
  // banner.
  if (!rankings.lastNight.empty()) {
    addWindows(lines, rankings);
    addChart(lines, rankings);
  }
  lines.emplace_back(" ");
  lines.push_back(std::string(kRule) + std::string(kWidth, Glyph::kSingleHorizontal));
  for (const std::string& line : Banner::lines(Banner::kRankingsTitle)) lines.push_back(line);
  lines.emplace_back("@PAUSE@");
  return lines;
}

std::size_t BulletinWriter::shownWidth(std::string_view line) {
  // Codes are the ones this writer makes: two hexadecimal digits, CLS, NOSTOP,
  // PAUSE and BBS between "@" signs.
  std::size_t width = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '@') {
      const std::size_t close = line.find('@', at + 1);
      // 6 is the length of the longest code word, NOSTOP; the last test passes over an empty "@@".
      if (close != std::string_view::npos && close - at - 1 <= 6 && close > at + 1) {
        const std::string_view word = line.substr(at + 1, close - at - 1);
        if (word.size() == 2 || word == "CLS" || word == "NOSTOP" || word == "PAUSE" ||
            word == "BBS") {
          at = close;
          continue;
        }
      }
    }
    // An "@" that opens no code counts as one column, and the scan goes on at the next byte, so
    // the "@" that follows it can still open a code.
    ++width;
  }
  return width;
}

void BulletinWriter::write(std::string_view base, const Rankings& rankings) {
  writer_.openOutput(fileName(base));
  for (const std::string& line : lines(rankings)) writer_.writeLine(line);
}

}  // namespace quillbay
