#include "run/LineEndWarning.h"

#include "config/ConfigFile.h"
#include "host/Failure.h"
#include "run/RunWarning.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

// path as one shell word: as it is when it holds only characters no shell
// treats specially, else in single quotes.
std::string shellWord(const std::string& path) {
  const bool plain = !path.empty() && path.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789/._-+,=@%:") == std::string::npos;
  if (plain) return path;
  std::string word = "'";
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace

std::string LineEndWarning::once(std::string_view name) {
  // The file was read under this name a moment ago; one that the host could
  // not place is named as the system names it.
  const BoardFile& file = board_.file(name);
  const std::string dosName =
      file.found == BoardFile::Found::Refused ? file.given : file.dos.text();
  const std::string hostPath = file.found == BoardFile::Found::Placed ? file.hostPath : file.given;
  if (!warned_.insert(dosName).second) return {};
  const std::string found = std::string(RunWarning::kPrefix) + dosName + " (" + hostPath +
                            ") has LF line ends and no CR; its lines end only at a CR, so ";
  if (name == ConfigFile::kName) {
    return found + "convert it with: sed -i 's/\\r*$/\\r/' " + shellWord(hostPath);
  }
  // A log is the host's to write: a converted copy renamed in its place would
  // leave the host writing into the old file.
  return found +
         "set the host to write CR LF line ends (a log that the host writes is not to be "
         "converted: sed -i puts a new file in its place, and the host goes on writing into "
         "the old one)";
}

}  // namespace quillbay
