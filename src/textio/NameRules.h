// NameRules turn a file name as the system gives it ("QUILLBAY.DAT",
// "D:\BBS\DAILYDL.BBS", "ACTIVITY.0012") into its canonical DOS form: drive,
// current directory, "." and "..", upper case, refused characters and 8.3 parts.
// A name that breaks a rule raises a Failure, so its open fails.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/DosName.h"
#include "host/FileSystem.h"

namespace quillbay {

class NameRules {
 public:
  // files gives the current drive and the current directory of a drive. Raises
  // Failure for a refused name, a ".." above the root, an empty part, or a drive
  // that does not exist (for a relative name); its operation is verb and the
  // name as given ("create DAILYDLXX.BBS"), its reason says which rule refused it.
  static DosName canonical(std::string_view name, FileSystem& files,
                           std::string_view verb = "open");
  // The parts of name that the cut to eight and three characters changes beyond
  // their case, each with its DOS form: {"public_html", "PUBLIC_H.TML"},
  // {"ACTIVITY.0012", "ACTIVITY.001"}.
  // Drive, ".", ".." and refused parts are left out.
  static std::vector<std::pair<std::string, std::string>> cutParts(std::string_view name);
  // The parts of name before its last that the rules refuse, as given:
  // {"my.web.dir"} for "my.web.dir\DAILYDL".
  static std::vector<std::string> refusedDirectories(std::string_view name);
};

}  // namespace quillbay
