/*
 * Replays terminal bytes into a table of shown cells and compares that table with a grid. take()
 * cuts the bytes into glyphs and escape sequences. sequence() moves the cursor, changes the
 * current colours or clears, and glyph() stamps those colours on the cell under the cursor.
 * differences() translates the grid's IBM colours to SGR numbers before comparing.
 */
#include "testing/TerminalModel.h"

#include <algorithm>
#include <cctype>

#include "host/Cp437.h"

namespace quillbay {

namespace {

// The SGR digit of each of the first eight IBM colours (red before blue).
int ecma(int ibm) {
  // Swaps bits 0 and 2 of the colour: 1 gives 4, 6 gives 3, while 2 and 5 stay.
  static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[ibm & 7];
}

// An empty field counts as 0, and the result has at least one element, so sequence() may read n[0]
// unchecked: "" gives {0}, "5;" gives {5, 0}.
std::vector<int> numbers(const std::string& parameters) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (c == ';') {
      out.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  out.push_back(any ? value : 0);
  return out;
}

}  // namespace

TerminalModel::TerminalModel(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(rows, std::vector<Shown>(columns)) {}

void TerminalModel::take(std::string_view bytes) {
  std::string pending = partial_ + std::string(bytes);
  partial_.clear();
  std::size_t i = 0;
  while (i < pending.size()) {
    const unsigned char byte = static_cast<unsigned char>(pending[i]);
    if (byte == 0x1b) {
      // Each break leaves i at the start of the unfinished item, so the tail kept in partial_ is
      // parsed again from its first byte.
      if (i + 1 >= pending.size()) break;
      if (pending[i + 1] != '[') {
        i += 2;
        continue;
      }
      std::size_t end = i + 2;
      while (end < pending.size() && (pending[end] < 0x40 || pending[end] > 0x7e)) ++end;
      if (end >= pending.size()) break;
      sequence(pending[end], pending.substr(i + 2, end - i - 2));
      i = end + 1;
      continue;
    }
    // The lead byte alone tells the glyph's length: 0xE2 means three bytes.
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (i + length > pending.size()) break;
    glyph(pending.substr(i, length));
    i += length;
  }
  partial_ = pending.substr(i);
}

void TerminalModel::sequence(char final, const std::string& parameters) {
  if (!parameters.empty() && parameters[0] == '?') return;  // modes
  const std::vector<int> n = numbers(parameters);
  if (final == 'H') {
    // A missing or zero position means 1, and one beyond the edge stops at the edge.
    row_ = std::clamp(n.size() > 0 && n[0] > 0 ? n[0] : 1, 1, rows_);
    column_ = std::clamp(n.size() > 1 && n[1] > 0 ? n[1] : 1, 1, columns_);
  } else if (final == 'J' && n[0] == 2) {
    // Clearing paints with the current colours and leaves the cursor where it is.
    for (auto& line : cells_) line.assign(columns_, Shown{" ", foreground_, background_});
  } else if (final == 'm') {
    // Codes apply in order, so "0;93;45" resets first and then sets both colours.
    for (int p : n) {
      if (p == 0) foreground_ = background_ = -1;
      if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) foreground_ = p;
      if (p >= 40 && p <= 47) background_ = p;
    }
  }
}

void TerminalModel::glyph(std::string utf8) {
  cells_[row_ - 1][column_ - 1] = Shown{std::move(utf8), foreground_, background_};
  if (column_ < columns_) ++column_;  // line wrap is off: the last column is overwritten
}

std::string TerminalModel::differences(const Grid& grid) const {
  std::string report;
  int count = 0;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const Cell& cell = grid[r][c];
      // Foreground 14 becomes 90 + ecma(6) = 93.
      const int fg = cell.colour.foreground < 8 ? 30 + ecma(cell.colour.foreground)
                                                : 90 + ecma(cell.colour.foreground - 8);
      const int bg = 40 + ecma(cell.colour.background);
      const Shown& seen = cells_[r][c];
      // A cell still in the terminal's own colour (-1) differs even if its glyph matches.
      if (seen.glyph == Cp437::utf8(cell.glyph) && seen.foreground == fg && seen.background == bg)
        continue;
      if (++count <= 5) {
        report += "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                  ": expected '" + std::string(Cp437::utf8(cell.glyph)) + "' " +
                  std::to_string(fg) + ";" + std::to_string(bg) + ", shown '" + seen.glyph + "' " +
                  std::to_string(seen.foreground) + ";" + std::to_string(seen.background) + "\n";
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " cells differ\n" + report;
}

}  // namespace quillbay
