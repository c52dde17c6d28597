#include "history/Exclusions.h"

#include "host/AsciiCase.h"

namespace quillbay {

void Exclusions::add(std::string_view pattern) { patterns_.emplace_back(pattern); }

void Exclusions::addLines(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    add(line);
  }
}

bool Exclusions::excludes(std::string_view name) const {
  for (const std::string& pattern : patterns_) {
    if (matches(pattern, name)) return true;
  }
  return false;
}

bool Exclusions::matches(std::string_view pattern, std::string_view name) {
  // Greedy matching with one point to go back to: the last "*" seen and the
  // byte of the name it has taken up to. Linear in practice, never recursive.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t taken = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      taken = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || AsciiCase::upper(pattern[p]) == AsciiCase::upper(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++taken;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace quillbay
