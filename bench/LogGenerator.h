// LogGenerator writes a made-up but plausible activity log of a chosen size, the
// same bytes for the same seed: CR LF lines of about 50 bytes, about 5% download
// entries, 1% uploads, and callers' log-ons, log-offs and other doings between.
#pragma once

#include <cstdint>
#include <string>

namespace quillbay {

class LogGenerator {
 public:
  // What a generated log holds, for checking a scan against it.
  struct Counts {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t downloads = 0;  // lines a scan must report as download entries
    std::uint64_t uploads = 0;
  };

  explicit LogGenerator(std::uint64_t seed);
  LogGenerator(const LogGenerator&) = delete;
  LogGenerator& operator=(const LogGenerator&) = delete;

  // Appends one line with its CR LF to out.
  void appendLine(std::string& out);
  // Appends whole lines until out has grown by at least bytes.
  void appendLog(std::string& out, std::uint64_t bytes);
  const Counts& counts() const { return counts_; }

 private:
  std::uint64_t next();
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  void appendNumber(std::string& out, std::uint64_t value, int width);
  void appendStamp(std::string& out);
  void appendCaller(std::string& out);
  void appendFileName(std::string& out);
  void appendArea(std::string& out);

  std::uint64_t state_;
  std::uint64_t minutes_ = 0;  // time of the log, from its first day at midnight
  Counts counts_;
};

}  // namespace quillbay
