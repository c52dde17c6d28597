// ScriptedKeys is the test double for the keys typed at the terminal: none, or
// one typed once the fake clock reaches a chosen time.
#pragma once

#include <cstdint>

#include "host/Clock.h"
#include "host/KeyWatch.h"

namespace quillbay {

class ScriptedKeys : public KeyWatch {
 public:
  // No key is ever typed.
  ScriptedKeys() = default;
  // A key is typed at atMicros on clock's elapsed time; clock must outlive the
  // keys.
  ScriptedKeys(Clock& clock, std::int64_t atMicros) : clock_(&clock), at_(atMicros) {}

  bool typed() override { return clock_ != nullptr && clock_->elapsedMicros() >= at_; }

 private:
  Clock* clock_ = nullptr;
  std::int64_t at_ = 0;
};

}  // namespace quillbay
