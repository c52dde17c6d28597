// FarewellBox is the closing picture of a finished run: a white-on-red box over
// the status window with the farewell words, held for two seconds, then a black
// screen.
#pragma once

#include "console/Screen.h"

namespace quillbay {

class FarewellBox {
 public:
  explicit FarewellBox(Screen& screen) : screen_(screen) {}
  // The box alone, over the status box and its shadow.
  void draw();
  // The whole farewell: box, words, two-second hold, reset to 7 on 0.
  void show();

 private:
  Screen& screen_;
};

}  // namespace quillbay
