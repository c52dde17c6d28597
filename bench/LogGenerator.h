// LogGenerator writes a made-up but plausible activity log of a chosen size, the
// same bytes for the same seed and mix: CR LF lines of about 50 bytes, download
// entries, uploads, and callers' log-ons, log-offs and other doings between, in
// the shares of the chosen mix; or, in the long-line mix, lines of up to two
// thousand bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

  // The shares of the kinds of line.
  enum class Mix {
    // Mostly time-stamped log-ons and log-offs: few lines begin with blanks,
    // 1% downloads.
    Stamped,
    // About 5% downloads, 1% uploads, two thirds of the lines begin with the
    // blanks and star of a caller's doing.
    Mixed,
    // Nine lines in ten begin "      * ", over half of them "      * File",
    // yet only 2% are downloads: the matcher's slow lines.
    Markers,
    // A heavy report: few lines begin with blanks, yet one line in twenty is
    // a download.
    Heavy,
    // Long lines of a few hundred to two thousand bytes, with TABs and now and
    // then a lone LF inside, ended by a CR alone or by CR LF; few downloads.
    Long,
    // Every line a download, each of a name of its own that holds an "@"
    // ("@0000001.ZIP"): the most warnings a log can call for.
    AtSigns,
  };

  // The mix a name (stamped, mixed, markers, heavy, long, atsigns) stands for.
  static std::optional<Mix> mixNamed(std::string_view name);

  explicit LogGenerator(std::uint64_t seed, Mix mix = Mix::Mixed);
  LogGenerator(const LogGenerator&) = delete;
  LogGenerator& operator=(const LogGenerator&) = delete;

  // Appends one line with its CR LF to out.
  void appendLine(std::string& out);
  // Appends whole lines until out has grown by at least bytes.
  void appendLog(std::string& out, std::uint64_t bytes);
  const Counts& counts() const { return counts_; }

 private:
  std::uint64_t next();
  void appendAtSignDownload(std::string& out);
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  void appendNumber(std::string& out, std::uint64_t value, int width);
  void appendStamp(std::string& out);
  void appendCaller(std::string& out);
  void appendFileName(std::string& out);
  void appendArea(std::string& out);
  void appendLongLine(std::string& out);

  std::uint64_t state_;
  Mix mix_;
  std::uint64_t minutes_ = 0;  // time of the log, from its first day at midnight
  bool crAlone_ = false;       // the last line ended with a CR alone
  Counts counts_;
};

}  // namespace quillbay
