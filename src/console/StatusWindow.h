// StatusWindow paints the shaded band of rows 6-20 and the status box on it.
#pragma once

#include "console/Screen.h"

namespace quillbay {

class StatusWindow {
 public:
  explicit StatusWindow(Screen& screen) : screen_(screen) {}
  void draw();

 private:
  Screen& screen_;
};

}  // namespace quillbay
