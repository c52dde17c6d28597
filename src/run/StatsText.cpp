#include "run/StatsText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/PrintableText.h"

namespace quillbay {

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : PrintableText::escape(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string field(const char* name, const std::string& value) {
  return std::string("\"") + name + "\":" + value;
}

std::string number(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::string StatsText::json(const RunStats& stats) {
  std::string text = "{" + field("status", std::to_string(stats.status)) + "," +
                     field("downloads", number(stats.downloads)) + "," +
                     field("report", "{" + field("dos_name", quoted(stats.reportDosName)) + "," +
                                         field("path", quoted(stats.reportPath)) + "," +
                                         field("bytes", number(stats.reportBytes)) + "}") +
                     "," + field("seconds", seconds(stats.seconds)) + ",\"logs\":[";
  for (std::size_t i = 0; i < stats.logs.size(); ++i) {
    const RunStats::Log& log = stats.logs[i];
    if (i != 0) text += ",";
    text += "{" + field("extension", quoted(log.extension)) + "," +
            field("dos_name", quoted(log.dosName)) + "," + field("path", quoted(log.path)) + "," +
            field("from", number(log.from)) + "," + field("to", number(log.to)) + "," +
            field("lines", number(log.lines)) + "," + field("downloads", number(log.downloads)) +
            "," + field("uploads", number(log.uploads)) + "," +
            field("near_misses", number(log.nearMisses)) +
            (log.predecessor ? "," + field("predecessor", "true") : "") + "}";
  }
  return text + "]}\n";
}

std::string StatsText::table(const RunStats& stats) {
  std::vector<std::vector<std::string>> rows{
      {"log", "from", "to", "lines", "downloads", "uploads", "near misses"}};
  for (const RunStats::Log& log : stats.logs) {
    rows.push_back({PrintableText::escape(log.dosName), number(log.from), number(log.to),
                    number(log.lines), number(log.downloads), number(log.uploads),
                    number(log.nearMisses)});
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
