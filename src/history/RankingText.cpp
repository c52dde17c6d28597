/*
 * Builds each output form as one string from a finished Rankings value, keeping the order of the
 * windows and of their top names; nothing is sorted or ranked here. json and table test lastNight
 * for an empty history, while csv gives its header alone when no window has names. json and csv
 * decode names before any quoting, and table escapes them before padding, so that its widths count
 * the characters printed.
 */
#include "history/RankingText.h"

#include <nlohmann/json.hpp>

#include "host/Cp437.h"
#include "host/PrintableText.h"

namespace quillbay {

namespace {

std::string daysText(const RankWindow& window) {
  return window.days ? std::to_string(*window.days) : std::string("all");
}

// Quotes a field only when it holds a comma, a quote, CR or LF, and doubles the quotes inside: A"B
// becomes "A""B".
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Text already at width or longer comes back whole, so columns may shift but no character is lost,
// and the unsigned subtraction below cannot wrap. With right set, "7" at width 6 gets five blanks
// before it.
std::string padded(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

}  // namespace

std::string RankingText::json(const Rankings& rankings) {
  nlohmann::ordered_json object;
  object["last_night"] = rankings.lastNight.empty() ? nlohmann::ordered_json()
                                                    : nlohmann::ordered_json(rankings.lastNight);
  object["windows"] = nlohmann::ordered_json::array();
  for (const RankWindow& window : rankings.windows) {
    nlohmann::ordered_json w;
    w["days"] = window.days ? nlohmann::ordered_json(*window.days) : nlohmann::ordered_json();
    w["from"] =
        window.from.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(window.from);
    w["to"] = window.to.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(window.to);
    w["nights"] = window.nights;
    w["downloads"] = window.downloads;
    w["distinct"] = window.distinct;
    // Set before the loop, so a window without names still carries an empty array here.
    w["top"] = nlohmann::ordered_json::array();
    for (const RankedName& name : window.top) {
      // dump raises on a string that is not valid UTF-8, so the name has to be decoded first: a
      // lone byte 0x82 would cost the whole output.
      w["top"].push_back({{"rank", name.rank},
                          {"name", Cp437::decoded(name.name)},
                          {"downloads", name.downloads}});
    }
    object["windows"].push_back(std::move(w));
  }
  return object.dump() + "\n";
}

std::string RankingText::csv(const Rankings& rankings) {
  std::string text = "days,from,to,rank,name,downloads\n";
  for (const RankWindow& window : rankings.windows) {
    for (const RankedName& name : window.top) {
      text += daysText(window) + ',' + window.from + ',' + window.to + ',' +
              std::to_string(name.rank) + ',' + csvField(Cp437::decoded(name.name)) + ',' +
              std::to_string(name.downloads) + '\n';
    }
  }
  return text;
}

std::string RankingText::table(const Rankings& rankings) {
  if (rankings.lastNight.empty()) return "no night in the history\n";
  std::string text = "last night " + rankings.lastNight + "\n";
  for (const RankWindow& window : rankings.windows) {
    text += '\n';
    text += window.days ? std::to_string(*window.days) + " days" : std::string("all time");
    text += ", " + window.from + " to " + window.to + ": " + std::to_string(window.nights) +
            (window.nights == 1 ? " night, " : " nights, ") + std::to_string(window.downloads) +
            (window.downloads == 1 ? " download, " : " downloads, ") +
            std::to_string(window.distinct) + " distinct\n";
    for (const RankedName& name : window.top) {
      text += padded(std::to_string(name.rank), 6, true) + "  " +
              padded(PrintableText::escape(name.name), 14, false) +
              padded(std::to_string(name.downloads), 10, true) + '\n';
    }
  }
  return text;
}

}  // namespace quillbay
