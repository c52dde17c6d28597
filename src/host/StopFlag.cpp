#include "host/StopFlag.h"

#include "host/Failure.h"

namespace quillbay {

void StopFlag::act() {
  int state = kSuspend;
  if (state_.compare_exchange_strong(state, 0, std::memory_order_relaxed)) {
    if (suspension_ != nullptr) suspension_->suspend();
    // A stop noted while suspended is acted on now; a new suspension request at
    // the next check.
    state = pending();
  }
  if (state != 0) throw Interrupted(state);
}

}  // namespace quillbay
