#include "run/StatsText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/Cp437.h"
#include "host/PrintableText.h"
#include "host/Utf8.h"

namespace quillbay {

namespace {

// Rounds to three decimals, so 1.23456 becomes "1.235".
std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string number(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string StatsText::json(const RunStats& stats) {
  // Keys in the order written here; DOS names and extensions are code page 437
  // text, host paths the host's bytes.
  using Object = nlohmann::ordered_json;
  Object logs = Object::array();
  for (const RunStats::Log& log : stats.logs) {
    Object entry{{"extension", Cp437::decoded(log.extension)},
                 {"dos_name", Cp437::decoded(log.dosName)},
                 {"path", Utf8::repaired(log.path)},
                 {"from", log.from},
                 {"to", log.to},
                 {"lines", log.lines},
                 {"downloads", log.downloads}};
    if (stats.excluding) entry["excluded"] = log.excluded;
    entry["uploads"] = log.uploads;
    entry["near_misses"] = log.nearMisses;
    logs.push_back(std::move(entry));
    // A file a rotation made of the log says so; the logs' own objects stay as
    // they were.
    if (log.predecessor) logs.back()["predecessor"] = true;
  }
  const Object report{{"dos_name", Cp437::decoded(stats.reportDosName)},
                      {"path", Utf8::repaired(stats.reportPath)},
                      {"bytes", stats.reportBytes}};
  const Object object{{"status", stats.status},
                      {"downloads", stats.downloads},
                      {"report", report},
                      {"seconds", std::round(stats.seconds * 1000) / 1000},
                      {"logs", logs}};
  // Plain ASCII: every other character as \u escapes. Every string is UTF-8
  // already; the dump never raises.
  return object.dump(-1, ' ', true, Object::error_handler_t::replace) + "\n";
}

std::string StatsText::table(const RunStats& stats) {
  std::vector<std::vector<std::string>> rows{
      {"log", "from", "to", "lines", "downloads", "uploads", "near misses"}};
  if (stats.excluding) rows.front().insert(rows.front().begin() + 5, "excluded");
  for (const RunStats::Log& log : stats.logs) {
    rows.push_back({PrintableText::escape(log.dosName), number(log.from), number(log.to),
                    number(log.lines), number(log.downloads), number(log.uploads),
                    number(log.nearMisses)});
    if (stats.excluding) rows.back().insert(rows.back().begin() + 5, number(log.excluded));
  }
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string text = "status " + std::to_string(stats.status) + ", " + number(stats.downloads) +
                     " downloads, " + seconds(stats.seconds) + " seconds\n";
  text += "report " +
          (stats.reportDosName.empty() ? std::string("none")
                                       : PrintableText::escape(stats.reportDosName) + " (" +
                                             PrintableText::escape(stats.reportPath) + ")") +
          ", " + number(stats.reportBytes) + " bytes\n";
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      // The log's name to the left, the figures to the right.
      const std::string pad(widths[c] - row[c].size(), ' ');
      line += c == 0 ? row[c] + pad : "  " + pad + row[c];
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace quillbay
