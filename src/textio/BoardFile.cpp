/*
 * Resolves a name in two steps, DOS name and then host path; whichever step throws a Failure
 * decides the state stored, and later lookups reuse that result.
 */
#include "textio/BoardFile.h"

#include "host/Failure.h"
#include "textio/NameRules.h"

namespace quillbay {

std::string BoardFile::told() const {
  switch (found) {
    case Found::Placed:
      return dos.text() + " (" + hostPath + ")";
    case Found::Unplaced:
      return dos.text();
    case Found::Refused:
      break;
  }
  return given;
}

const DosName& BoardFile::name() const {
  // An Unplaced file also holds a failure, but its DOS name is valid and is returned.
  if (found == Found::Refused) throw *failure;
  return dos;
}

std::string BoardFile::part() const {
  return found == Found::Refused || dos.parts.empty() ? given : dos.parts.back();
}

const BoardFile& BoardFiles::file(std::string_view given, std::string_view verb) {
  // The verb is part of the key: "open A.DAT" and "create A.DAT" are separate entries.
  std::string key(verb);
  key += ' ';
  key += given;
  if (const auto made = made_.find(key); made != made_.end()) return made->second;
  BoardFile file;
  file.given.assign(given);
  try {
    file.dos = NameRules::canonical(given, files_, verb);
  } catch (const Failure& failure) {
    // found keeps its initial Refused here.
    file.failure = failure;
    return made_.emplace(std::move(key), std::move(file)).first->second;
  }
  try {
    file.hostPath = files_.hostPath(file.dos);
    file.found = BoardFile::Found::Placed;
  } catch (const Failure& failure) {
    file.found = BoardFile::Found::Unplaced;
    file.failure = failure;
  }
  return made_.emplace(std::move(key), std::move(file)).first->second;
}

}  // namespace quillbay
