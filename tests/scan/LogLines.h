// Lines of the host's activity log as the scan tests write them, and the line
// end that follows each.
#pragma once

#include <string>

namespace quillbay {

inline const std::string kCrLf = "\r\n";

// A download line of the host's log, without its line end.
inline std::string download(const std::string& name) {
  return "      * File [" + name + "] downloaded at 19200 bps";
}
inline std::string upload(const std::string& name) {
  return "      * File [" + name + "] UPLOADED by caller";
}
inline const std::string kOther = "10:42  Caller logged on at 2400 bps";

}  // namespace quillbay
