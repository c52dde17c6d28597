// BoxFrame paints the single-line box of rows 9-17, columns 10-72, with its drop
// shadow, in a given frame colour.
#pragma once

#include "console/Screen.h"

namespace quillbay {

class BoxFrame {
 public:
  explicit BoxFrame(Screen& screen) : screen_(screen) {}
  void draw(int foreground, int background);

 private:
  Screen& screen_;
};

}  // namespace quillbay
