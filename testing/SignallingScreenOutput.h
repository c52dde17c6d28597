// SignallingScreenOutput is a screen output double that plays a signal arriving
// in the middle of a run: after a number of screen changes it raises the stop
// flag, as the signal handler would, and otherwise takes the cells silently.
#pragma once

#include "console/ScreenOutput.h"
#include "host/StopFlag.h"

namespace quillbay {

class SignallingScreenOutput : public ScreenOutput {
 public:
  // stop must outlive the double.
  SignallingScreenOutput(StopFlag& stop, int signal, int afterChanges)
      : stop_(stop), signal_(signal), after_(afterChanges) {}

  void changed(const Grid&, int, int) override {
    if (--after_ == 0) stop_.raise(signal_);
  }
  void present(const Grid&, int, int) override {}

 private:
  StopFlag& stop_;
  int signal_;
  int after_;
};

}  // namespace quillbay
