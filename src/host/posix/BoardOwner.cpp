#include "host/posix/BoardOwner.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/Failure.h"
#include "host/posix/Descriptor.h"
#include "host/posix/FoldedName.h"
#include "host/posix/HostCall.h"
#include "host/posix/WriteAccess.h"

namespace quillbay {

namespace {

// The account entry's name and primary group, when the user has one.
bool accountOf(uid_t uid, std::string& name, gid_t& gid) {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the entry did not fit, so the lookup repeats with twice the room.
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  if (found == nullptr) return false;
  name = found->pw_name;
  gid = found->pw_gid;
  return true;
}

std::vector<gid_t> groupsOf(const std::string& name, gid_t gid) {
  std::vector<gid_t> groups(16);
  for (;;) {
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(name.c_str(), gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      return groups;
    }
    // A failed call normally leaves the needed size in count; where it is no larger than before,
    // doubling keeps the loop moving.
    groups.resize(static_cast<std::size_t>(count) > groups.size() ? static_cast<std::size_t>(count)
                                                                  : groups.size() * 2);
  }
}

const std::string kConfig = "QUILLBAY.DAT";
// The way out of a refusal that every refusal gives.
const std::string kWaysOut = ", or give the board to the account that should run it";

// A directory to change to, held without the right to read it, as chdir needs
// none.
int openDirectory(int from, const char* name) {
  return HostCall::openAt(from, name, O_PATH | O_DIRECTORY);
}

// The name under which the host tells the attributes of the entry of the
// directory open as directory (the directory itself when entry is empty),
// without a path that could be swapped.
std::string procPath(int directory, const std::string& entry) {
  std::string path = "/proc/self/fd/" + std::to_string(directory);
  return entry.empty() ? path : path + "/" + entry;
}

// Raises root's refusal when an account other than root may write what
// status describes.
void refuseOtherWriters(const std::string& path, const std::string& procName,
                        const struct stat& status) {
  const std::string writer = WriteAccess::otherWriter(procName, status);
  if (writer.empty()) return;
  const bool owns = status.st_uid != 0;
  throw Failure("work as root in a board that others may change",
                (owns ? "it belongs to " + writer + ": give it to root"
                      : "it is writable by " + writer + ": remove that write bit") +
                    kWaysOut,
                path);
}

}  // namespace

BoardOwner BoardOwner::enter(const std::vector<std::string>& directories) {
  Descriptor board(openDirectory(AT_FDCWD, "."));
  if (board.get() < 0) throw Failure("look at the board directory", HostError{errno});
  for (const std::string& directory : directories) {
    Descriptor next(openDirectory(board.get(), directory.c_str()));
    if (next.get() < 0) throw Failure("change to directory " + directory, HostError{errno});
    board = std::move(next);
  }
  if (::fchdir(board.get()) != 0) throw Failure("change to the board directory", HostError{errno});
  if (::geteuid() != 0) return decide(board.get(), {});
  return decide(board.get(), HostCall::workingDirectory("look at the board directory"));
}

BoardOwner BoardOwner::decide(int directory, const std::string& path) {
  BoardOwner owner;
  owner.uid_ = ::geteuid();
  owner.gid_ = ::getegid();
  if (owner.uid_ == 0) {
    struct stat board {};
    if (::fstat(directory, &board) != 0)
      throw Failure("look at the board directory", HostError{errno}, path);
    // What the run will read first, as it will find it; a name that stands for
    // nothing yet is the run's own failure.
    const std::string what = "look at the board's QUILLBAY.DAT";
    const std::string entry = FoldedName::entryOf(directory, kConfig, what, path);
    const std::string configPath =
        (path.ends_with('/') ? path : path + "/") + (entry.empty() ? kConfig : entry);
    struct stat config {};
    const bool hasConfig = !entry.empty() && ::fstatat(directory, entry.c_str(), &config, 0) == 0;
    if (board.st_uid == 0) {
      refuseOtherWriters(path, procPath(directory, {}), board);
      if (hasConfig) refuseOtherWriters(configPath, procPath(directory, entry), config);
    } else {
      owner.switches_ = true;
      owner.uid_ = board.st_uid;
      owner.gid_ = board.st_gid;
      if (hasConfig && config.st_uid != 0 && config.st_uid != board.st_uid) {
        const std::string boardOwner = WriteAccess::userName(board.st_uid);
        throw Failure("work as " + boardOwner + ", who owns the board directory",
                      "it belongs to " + WriteAccess::userName(config.st_uid) + ": give it to " +
                          boardOwner + kWaysOut,
                      configPath);
      }
    }
  }
  gid_t primary = owner.gid_;
  if (accountOf(owner.uid_, owner.name_, primary) && owner.switches_) {
    owner.gid_ = primary;
    owner.groups_ = groupsOf(owner.name_, primary);
  }
  return owner;
}

void BoardOwner::become() const {
  if (!switches_) return;
  const std::string what = "work as the board directory's owner, " + description();
  // Groups go first and the user id last, because changing groups needs the privilege that
  // setresuid gives up.
  if (::setgroups(groups_.size(), groups_.data()) != 0)
    throw Failure(what + ": setgroups", HostError{errno});
  if (::setresgid(gid_, gid_, gid_) != 0) throw Failure(what + ": setresgid", HostError{errno});
  if (::setresuid(uid_, uid_, uid_) != 0) throw Failure(what + ": setresuid", HostError{errno});
  // Root must be gone for good: nothing may take it back.
  if (::setresuid(0, 0, 0) == 0 || ::setresgid(0, 0, 0) == 0 || ::geteuid() != uid_ ||
      ::getuid() != uid_ || ::getegid() != gid_ || ::getgid() != gid_)
    throw Failure(what, "root could be taken back");
}

std::string BoardOwner::description() const {
  const std::string ids = "uid " + std::to_string(uid_);
  const std::string gid = "gid " + std::to_string(gid_);
  if (name_.empty()) return ids + " (no account entry), " + gid;
  return "user " + name_ + " (" + ids + ", " + gid + ")";
}

}  // namespace quillbay
