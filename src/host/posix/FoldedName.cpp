/*
 * Finds the spelling under which a directory holds a name when ASCII case is ignored. Both
 * overloads do no more than get a stream, one from a path and one from a descriptor; a shared scan
 * then reads the entries, chooses one and closes the stream.
 */
#include "host/posix/FoldedName.h"

#include <dirent.h>

#include <cerrno>

#include "host/AsciiCase.h"
#include "host/Failure.h"
#include "host/posix/HostCall.h"

namespace quillbay {

namespace {

// The entry from an open stream of the directory; closes the stream.
std::string entryIn(DIR* stream, const std::string& part, const std::string& what,
                    const std::string& directoryPath) {
  std::string best;
  bool exact = false;
  // readdir answers null both at the end and on failure, and only errno tells them apart, so it
  // starts at zero.
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    if (!AsciiCase::equalFolded(entry->d_name, part)) continue;
    if (part == entry->d_name) {
      exact = true;
      break;
    }
    // Directory order is arbitrary, so the smallest match is kept: for "readme", "README" beats
    // "Readme" because E sorts before e.
    if (best.empty() || best > entry->d_name) best = entry->d_name;
  }
  const int error = errno;
  ::closedir(stream);
  if (exact) return part;
  if (error != 0) throw Failure(what, HostError{error}, directoryPath);
  return best;
}

}  // namespace

std::string FoldedName::entryOf(const std::string& directory, const std::string& part,
                                const std::string& what) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) throw Failure(what, HostError{errno}, directory);
  return entryIn(stream, part, what, directory);
}

std::string FoldedName::entryOf(int directory, const std::string& part, const std::string& what,
                                const std::string& directoryPath) {
  DIR* stream = HostCall::listing(directory);
  if (stream == nullptr) throw Failure(what, HostError{errno}, directoryPath);
  return entryIn(stream, part, what, directoryPath);
}

}  // namespace quillbay
