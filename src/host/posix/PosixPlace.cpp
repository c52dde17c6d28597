#include "host/posix/PosixPlace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/Failure.h"
#include "host/posix/FoldedName.h"
#include "host/posix/HostCall.h"

namespace quillbay {

namespace {

// A part that could leave its directory or name something other than one entry.
bool unusablePart(const std::string& part) {
  return part.empty() || part == "." || part == ".." ||
         part.find_first_of(std::string("/\0", 2)) != std::string::npos;
}

}  // namespace

PosixPlace PosixPlace::locate(const DosName& name, const std::string& what, const StopFlag* stop) {
  if (name.drive != 'C') throw Failure(what, "no such drive (C: is the only one)");
  if (name.parts.empty()) throw Failure(what, HostError{EISDIR}, "/");
  PosixPlace place;
  auto step = [&](const std::string& into) {
    std::string next = place.path + "/" + into;
    int fd = HostCall::openAt(place.directory.get(), into.c_str(), HostCall::kWalk | O_DIRECTORY, 0,
                              stop);
    if (fd < 0) throw Failure(what, HostError{errno}, next);
    place.directory = Descriptor(fd);
    place.path = std::move(next);
  };

  if (name.relative) {
    // From the working directory, so that no path the host is given grows
    // with its depth; the climb out of it goes through "..".
    for (const std::string& part : name.hostPrefix) place.path += "/" + part;
    place.directory =
        Descriptor(HostCall::openAt(AT_FDCWD, ".", HostCall::kWalk | O_DIRECTORY, 0, stop));
    if (place.directory.get() < 0) throw Failure(what, HostError{errno}, place.path);
    for (std::size_t i = 0; i < name.climbed; ++i) {
      int fd =
          HostCall::openAt(place.directory.get(), "..", HostCall::kWalk | O_DIRECTORY, 0, stop);
      if (fd < 0) throw Failure(what, HostError{errno}, place.path);
      place.directory = Descriptor(fd);
    }
  } else {
    place.directory =
        Descriptor(HostCall::openAt(AT_FDCWD, "/", HostCall::kWalk | O_DIRECTORY, 0, stop));
    if (place.directory.get() < 0) throw Failure(what, HostError{errno}, "/");
    for (const std::string& part : name.hostPrefix) {
      if (unusablePart(part)) throw Failure(what, HostError{ENOENT}, place.path + "/" + part);
      step(part);
    }
  }
  for (std::size_t i = 0; i < name.parts.size(); ++i) {
    const std::string& part = name.parts[i];
    if (unusablePart(part)) throw Failure(what, HostError{ENOENT}, place.path + "/" + part);
    std::string matched = FoldedName::entryOf(place.directory.get(), part, what,
                                              place.path.empty() ? "/" : place.path);
    if (i + 1 == name.parts.size()) {
      place.exists = !matched.empty();
      place.entry = place.exists ? matched : part;
      break;
    }
    // A missing directory is named under the spelling the name gives it.
    if (matched.empty()) throw Failure(what, HostError{ENOENT}, place.path + "/" + part);
    step(matched);
  }
  place.path += "/" + place.entry;
  return place;
}

void PosixPlace::checkReplaceable(const std::string& what) const {
  // The earlier file must be a regular file, not a link to one: the rename
  // would replace the link, and a report written where a link was planted is
  // refused outright.
  if (!exists) return;
  struct stat earlier {};
  if (::fstatat(directory.get(), entry.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    throw Failure(what, HostError{errno}, path);
  }
  if (S_ISLNK(earlier.st_mode)) throw Failure(what, HostCall::kLinkRefused, path);
  if (const char* refused = HostCall::notAFile(earlier)) throw Failure(what, refused, path);
  // A file without write bits is read-only for every runner, root too, as a
  // DOS read-only file is.
  if ((earlier.st_mode & 0222) == 0) throw Failure(what, "it is a read-only file", path);
}

}  // namespace quillbay
