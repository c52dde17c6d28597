#include "LogGenerator.h"

#include <array>
#include <string_view>

namespace quillbay {

namespace {

constexpr std::array<std::string_view, 12> kFirstNames = {
    "RUTH", "GUS", "MARTA", "DEV", "OLLIE", "PRIYA", "HANK", "JUNE", "TOMAS", "BEA", "WES", "NINA"};
constexpr std::array<std::string_view, 10> kLastNames = {
    "ABERNATHY", "MORALES", "KOWALSKI", "OKAFOR", "LINDQVIST",
    "PARK",      "DUBOIS",  "FERREIRA", "HALE",   "NAKAMURA"};
constexpr std::array<std::string_view, 8> kAreas = {
    "General", "Programming", "Games", "Ham Radio", "For Sale", "Help", "Utilities", "Art"};
constexpr std::array<std::string_view, 5> kProtocols = {"Xmodem", "Xmodem-1K", "Ymodem-G",
                                                        "Zmodem", "Kermit"};
constexpr std::array<std::string_view, 6> kExtensions = {".ZIP", ".ARJ", ".LZH",
                                                         ".EXE", ".TXT", ".GIF"};
constexpr std::array<std::string_view, 5> kDoors = {"LORD", "TradeWars", "BRE", "Usurper",
                                                    "Solar Realms"};
constexpr std::array<std::string_view, 5> kBauds = {"2400", "9600", "14400", "28800", "33600"};
constexpr std::string_view kNameBytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

template <std::size_t N>
std::string_view pick(const std::array<std::string_view, N>& list, std::uint64_t random) {
  return list[random % N];
}

}  // namespace

LogGenerator::LogGenerator(std::uint64_t seed) : state_(seed) {}

// splitmix64: fast, and the same sequence on every host.
std::uint64_t LogGenerator::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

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

void LogGenerator::appendLine(std::string& out) {
  const std::size_t start = out.size();
  // Shares out of 1000.
  const std::uint64_t kind = below(1000);
  if (kind < 50) {
    out += "      * File [";
    appendFileName(out);
    out += "] downloaded, ";
    out += pick(kProtocols, next());
    ++counts_.downloads;
  } else if (kind < 60) {
    out += "      * File [";
    appendFileName(out);
    out += "] UPLOADED, ";
    out += pick(kProtocols, next());
    out += ", ";
    appendNumber(out, 1000 + below(900000), 0);
    out += " bytes";
    ++counts_.uploads;
  } else if (kind < 230) {
    appendStamp(out);
    appendCaller(out);
    out += " logged on, node ";
    appendNumber(out, 1 + below(4), 0);
    out += ", ";
    out += pick(kBauds, next());
    out += " baud";
  } else if (kind < 400) {
    appendStamp(out);
    appendCaller(out);
    out += " logged off, ";
    appendNumber(out, 2 + below(90), 0);
    out += " minutes online";
  } else if (kind < 460) {
    out += "      * Read bulletin ";
    appendNumber(out, 1 + below(12), 0);
  } else if (kind < 570) {
    out += "      * Scanned message area ";
    appendArea(out);
  } else if (kind < 690) {
    out += "      * Left message to ";
    if (below(3) == 0) {
      out += "ALL";
    } else {
      appendCaller(out);
    }
    out += " in area ";
    appendArea(out);
  } else if (kind < 810) {
    out += "      * Read ";
    appendNumber(out, 1 + below(60), 0);
    out += " messages in area ";
    appendArea(out);
  } else if (kind < 870) {
    // Begins with the download marker but is not an entry.
    out += "      * Files listed in area ";
    appendArea(out);
    out += ", ";
    appendNumber(out, below(40), 0);
    out += " new";
  } else if (kind < 910) {
    out += "      * File search for [";
    appendFileName(out);
    out += "], ";
    appendNumber(out, below(9), 0);
    out += " found";
  } else if (kind < 960) {
    out += "      * Opened door [";
    out += pick(kDoors, next());
    out += ']';
  } else if (kind < 985) {
    out += "      * Paged the sysop, no answer";
  } else {
    out += "      * Changed terminal to ";
    out += below(2) == 0 ? "ANSI" : "ASCII";
  }
  out += "\r\n";
  ++counts_.lines;
  counts_.bytes += out.size() - start;
}

void LogGenerator::appendLog(std::string& out, std::uint64_t bytes) {
  const std::uint64_t goal = counts_.bytes + bytes;
  while (counts_.bytes < goal) appendLine(out);
}

}  // namespace quillbay
