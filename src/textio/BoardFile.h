// BoardFile is one file of the board as a run knows it, made once by the name
// rules and handed on: the name as the system gives it ("ACTIVITY.001"), its
// DOS name, the host path an open of it reaches, and how that was found.
// BoardFiles makes each file of a run once, the first time it is asked for,
// and hands out that one value ever after; what the rules or the host said
// against a name is kept with it, so that the open that needs the file raises
// it, and nothing that only names the file has to look the name up again.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/DosName.h"
#include "host/Failure.h"
#include "host/FileSystem.h"

namespace quillbay {

struct BoardFile {
  enum class Found {
    Placed,    // the rules took the name, and the host said where it stands
    Unplaced,  // the rules took the name; the host could not say where (a
               // directory along the way is missing)
    Refused,   // the rules refused the name
  };

  std::string given;     // as the system gives it
  DosName dos;           // its DOS name, unless Refused
  std::string hostPath;  // where an open reaches, when Placed
  Found found = Found::Refused;
  std::optional<Failure> failure;  // for Unplaced and Refused: what was said

  // The DOS name; raises what the rules said for a refused name.
  const DosName& name() const;

  // "C:\BBS\ACTIVITY.001 (/bbs/activity.001)" when placed, the DOS name alone
  // when unplaced, the name as given when refused.
  std::string told() const;
  // The DOS name's last part ("ACTIVITY.001"); the name as given when refused.
  std::string part() const;
};

class BoardFiles {
 public:
  // files must outlive the board.
  explicit BoardFiles(FileSystem& files) : files_(files) {}
  BoardFiles(const BoardFiles&) = delete;
  BoardFiles& operator=(const BoardFiles&) = delete;

  // The file of the name as the system gives it, made by the name rules the
  // first time it is asked for, as a create would find it when verb is
  // "create". Never raises a Failure: what was said against it is kept in it.
  const BoardFile& file(std::string_view given, std::string_view verb = "open");

 private:
  FileSystem& files_;
  std::map<std::string, BoardFile, std::less<>> made_;
};

}  // namespace quillbay
