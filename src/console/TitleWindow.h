// TitleWindow paints the title screen of rows 1-23 (frames, program name, owner
// notice, contact line); the StatusWindow is painted over it.
#pragma once

#include <string_view>

#include "console/Screen.h"
#include "host/Version.h"

namespace quillbay {

class TitleWindow {
 public:
  // The program's name and version of row 2 (22 characters, columns 28-49),
  // the owner notice of row 4 (60 characters) and the contact line of row 22
  // (67 characters).
  static constexpr std::string_view kVersionLine = "QUILLBAY  version " QUILLBAY_VERSION;
  static constexpr std::string_view kOwnerNotice =
      "Written for sysops by the QUILLBAY team; free to share as-is";
  static constexpr std::string_view kContactLine =
      "Questions and reports: leave a message to the QUILLBAY team, thanks";
  static_assert(kVersionLine.size() == 22, "the version line fills columns 28-49");
  static_assert(kOwnerNotice.size() == 60);
  static_assert(kContactLine.size() == 67);

  explicit TitleWindow(Screen& screen) : screen_(screen) {}
  void draw();

 private:
  Screen& screen_;
};

}  // namespace quillbay
