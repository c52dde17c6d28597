/*
 * Sends and offers share one attempt count, raised before the failure test: after failFrom(3) two
 * attempts succeed and the third keeps nothing. An offer otherwise keeps at most limit_ bytes.
 */
#include "testing/RecordingTerminalSink.h"

#include <algorithm>

namespace quillbay {

bool RecordingTerminalSink::send(std::string_view bytes) {
  ++sends_;
  if (failFrom_ > 0 && sends_ >= failFrom_) return false;
  bytes_ += bytes;
  return true;
}

TerminalSink::Taken RecordingTerminalSink::offer(std::string_view bytes, std::int64_t waitMicros) {
  ++sends_;
  lastWait_ = waitMicros;
  if (failFrom_ > 0 && sends_ >= failFrom_) return Taken{0, true};
  const std::size_t n = std::min(bytes.size(), limit_);
  bytes_ += bytes.substr(0, n);
  return Taken{n, false};
}

}  // namespace quillbay
