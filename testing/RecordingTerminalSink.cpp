#include "testing/RecordingTerminalSink.h"

namespace quillbay {

bool RecordingTerminalSink::send(std::string_view bytes) {
  ++sends_;
  if (failFrom_ > 0 && sends_ >= failFrom_) return false;
  bytes_ += bytes;
  return true;
}

}  // namespace quillbay
