// LineEndWarning words the warning about a text file with LF line ends and no
// CR (a file saved on Unix): its lines end only at CR, so it reads as one long
// line. The warning names the file and the command that converts it.
#pragma once

#include <string>
#include <string_view>

#include "host/FileSystem.h"

namespace quillbay {

class LineEndWarning {
 public:
  // The line for the file the system names name ("ACTIVITY.001"): its DOS name,
  // its host path and the conversion. Not escaped, no line end. Opens nothing.
  static std::string about(FileSystem& files, std::string_view name);
};

}  // namespace quillbay
