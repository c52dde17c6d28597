// Exclusions are the names that the outputs of a run leave out (mail packets,
// the sysop's own files): DOS wildcard patterns, "*" for any run of bytes and
// "?" for any one byte, matched against the whole name without regard to the
// case of ASCII letters. The history keeps every download; only what the run
// shows is filtered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbay {

class Exclusions {
 public:
  Exclusions() = default;

  // Adds one pattern; an empty one matches only the empty name.
  void add(std::string_view pattern);
  // Adds the patterns of a patterns file's text: one a line, lines ended by LF
  // or CR LF, blank lines and lines beginning with "#" skipped.
  void addLines(std::string_view text);
  bool empty() const { return patterns_.empty(); }
  // Whether name matches one of the patterns.
  bool excludes(std::string_view name) const;

  // Whether name matches pattern, as excludes() matches.
  static bool matches(std::string_view pattern, std::string_view name);

 private:
  std::vector<std::string> patterns_;
};

}  // namespace quillbay
