/*
 * Works out which user the run should work as, and switches to it. ofWorkingDirectory() only
 * decides: a root process takes the owner of the current directory unless that is root too, and
 * another process keeps its effective ids. become() carries the decision out, and does nothing
 * unless switches_ is set.
 */
#include "host/posix/BoardOwner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/Failure.h"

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

}  // namespace

BoardOwner BoardOwner::ofWorkingDirectory() {
  BoardOwner owner;
  owner.uid_ = ::geteuid();
  owner.gid_ = ::getegid();
  if (owner.uid_ == 0) {
    struct stat directory {};
    if (::stat(".", &directory) != 0)
      throw Failure("look at the board directory", HostError{errno});
    if (directory.st_uid != 0) {
      owner.switches_ = true;
      owner.uid_ = directory.st_uid;
      owner.gid_ = directory.st_gid;
    }
  }
  // Without an account entry the directory's own group stays and no groups are looked up. Without
  // a switch only the name is kept, for description().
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
